// The update feed: reading an appcast (RSS with the update namespace), comparing versions and
// choosing the release a Linux install is offered.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace tarnu {

// The largest feed we read; anything longer is refused rather than parsed.
inline constexpr qsizetype kMaxAppcastBytes = 4 * 1024 * 1024;

// Whether the client may send the browser to `url` for a release: https, or plain http to this
// machine (the development server). Plain http elsewhere could be rewritten on its way.
bool isSafeReleaseUrl(const QUrl &url);

// Orders two version texts the way the feed's publisher tooling does: numbers numerically, a
// pre-release word before the release ("1.0b1" < "1.0"), "1.0" equal to "1.0.0", and everything
// from the first hyphen on ignored. Returns -1 when `a` is older, 0 when equal, 1 when newer.
int compareVersions(QStringView a, QStringView b);

// One release of the feed that a Linux install can use.
struct AppcastItem {
    QString title;
    // The machine version every comparison uses (our build number is compared with it).
    QString version;
    // The version shown to people; the machine version when the feed names none.
    QString displayVersion;
    // Where the browser gets the release: the Linux download, else the item's page. https (or
    // http on this machine) only.
    QUrl downloadUrl;
    // The release notes in the reader's language when the feed has them; empty when none.
    QUrl releaseNotesUrl;
    // Bounds on the system (kernel) version; empty when unbounded.
    QString minimumSystemVersion;
    QString maximumSystemVersion;
    // Installs older than this need a major upgrade; empty when any install may take it.
    QString minimumAutoupdateVersion;
    // Empty for the default channel.
    QString channel;
    QDateTime pubDate;
    // Seconds between rollout groups; nothing when the release goes to everyone at once.
    std::optional<qint64> phasedRolloutInterval;
    // A critical release; with `criticalBelow` only for installs older than that version.
    bool critical = false;
    QString criticalBelow;

    friend bool operator==(const AppcastItem &, const AppcastItem &) = default;
};

// Reads a feed. `feedUrl` resolves relative links; `language` ("ar", "en") picks among
// translated release-notes links. Releases without a machine version, without a download for
// Linux (an item whose downloads all name another system), or without an https address to send
// the browser to are left out; release-notes links that are not https are dropped. Returns nothing when the
// text is not a well-formed RSS document, is larger than kMaxAppcastBytes, or declares a DTD (no entity is
// ever expanded).
std::optional<QList<AppcastItem>> parseAppcast(QByteArrayView xml, const QUrl &feedUrl, QStringView language);

// What the selection needs to know about this install and this check.
struct AppcastContext {
    QString installedVersion; // our build number
    QString systemVersion; // the kernel version, e.g. "6.1.0-18-amd64"
    bool background = false; // an automatic check (phased rollouts apply only to these)
    QDateTime now;
    int rolloutGroup = 0; // 0..6, fixed per install
};

struct AppcastSelection {
    // The release to offer; nothing when the install is up to date.
    std::optional<AppcastItem> update;
    // The newest release this install may run, for the "up to date" message.
    std::optional<AppcastItem> latest;
};

// Chooses the release to offer: drops other channels, releases outside the system bounds and
// (for background checks) releases still rolling out to other groups; prefers the newest release
// this install may take directly, then the newest major upgrade, and offers it only when it is
// newer than the installed version.
AppcastSelection selectUpdate(const QList<AppcastItem> &items, const AppcastContext &context);

} // namespace tarnu
