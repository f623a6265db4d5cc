// Our software-update framework: reads the feed named at build time, runs the daily automatic
// check while it is switched on, and offers a newer release through the browser.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "Platform/Appcast.h"

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

namespace tarnu {

// What one fetch of the feed brought back.
struct FeedResponse {
    enum class Status { ok, unreachable, tooLarge };
    Status status = Status::unreachable;
    QByteArray body;
    // Where the feed was finally read from (after redirects); relative links resolve against it.
    QUrl url;
};

// The outcome of one check.
struct UpdateCheckResult {
    enum class Kind { upToDate, available, unreachable, invalidFeed };
    Kind kind = Kind::unreachable;
    bool userInitiated = false;
    // The release offered when `available`; the newest release, when known, otherwise.
    std::optional<AppcastItem> item;
};

// What a check tells the user, in the reader's language. Plain texts: versions from the feed may
// hold anything and must never be read as markup.
struct UpdatePrompt {
    enum class Choice { dismiss, download, releaseNotes };

    QString title;
    QString text;
    bool warning = false;
    bool rightToLeft = false;
    // The user asked for this check: the message may take the keyboard. A message that comes on
    // its own never does.
    bool asked = false;
    QString dismissLabel;
    // Empty unless a release is offered.
    QString downloadLabel;
    // Empty unless the offered release has notes.
    QString releaseNotesLabel;
    // The same message in another language ("ar" or "en"), for a reader who switches while it is
    // open; unset for a message that has no other wording.
    std::function<UpdatePrompt(const QString &language)> inLanguage;
};

// The message for an outcome. `installedVersion` is the version text of this install;
// `language` is "ar" or "en" (anything else reads as English).
UpdatePrompt promptFor(
    const UpdateCheckResult &result, const QString &installedVersion, const QString &language);

class Updater final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
public:
    // Reads `url` and calls `done` once, later or at once.
    using Fetch = std::function<void(const QUrl &url, std::function<void(FeedResponse)> done)>;
    // Shows `prompt` and calls `done` once with the user's answer.
    using Present
        = std::function<void(const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done)>;
    using OpenUrl = std::function<bool(const QUrl &url)>;

    static constexpr std::chrono::seconds kFetchTimeout {30};

    // Everything the updater takes from outside, so that tests can stand in for each of them.
    struct Options {
        // The feed address as configured; empty when the build names none.
        QString feedUrl;
        // This install's build number, compared with the feed's machine versions.
        QString installedVersion = QStringLiteral("1");
        // This install's version as people read it, for the messages.
        QString displayVersion;
        // Compared with a release's system bounds; the kernel version when empty.
        QString systemVersion;
        // Wall clock; the system's when unset.
        std::function<QDateTime()> now;
        // Reads the feed; over the network when unset.
        Fetch fetch;
        // Shows a check's message; a message box when unset.
        Present present;
        // Opens a web address; the desktop's browser when unset. Only http(s) addresses reach it.
        OpenUrl openUrl;
        // "ar" or "en"; the app's language preference when unset.
        std::function<QString()> language;
        // An ini file in place of the user's settings (tests); empty for the user's settings.
        QString settingsPath;
        // The first automatic check waits this long after start, so that it never competes with
        // the launch.
        std::chrono::seconds launchDelay {60};
        // This install's rollout group (0..6); drawn once and kept in the settings when unset.
        std::optional<int> rolloutGroup;
        // The longest a network fetch of the feed may take, from request to last byte.
        std::chrono::milliseconds fetchTimeout {kFetchTimeout};
    };

    static constexpr std::chrono::seconds kCheckInterval {24 * 60 * 60};

    // Settings keys.
    static constexpr const char *kAutomaticKey = "tarnu.updates.automatic";
    static constexpr const char *kLastCheckKey = "tarnu.updates.lastCheck";
    static constexpr const char *kRolloutGroupKey = "tarnu.updates.rolloutGroup";

    explicit Updater(Options options, QObject *parent = nullptr);
    ~Updater() override;

    // Whether `url` may serve the feed: https, or plain http to this machine (the development
    // server).
    static bool isAcceptableFeedUrl(const QUrl &url);

    // Starts the updater: checks may run from now on, and the daily check keeps its schedule
    // while automatic checks are on. Refuses (and stays stopped) when the feed address is missing
    // or not acceptable. Returns whether the updater runs.
    bool start();
    bool isStarted() const { return m_started; }

    // Whether a check may start now: the updater runs and no check or message is under way.
    bool canCheck() const { return m_canCheck; }
    // Why a check may not start now.
    enum class Wait { none, stopped, checking, answering };
    Wait waiting() const;

    // The automatic-checks setting, kept in the user's settings; on unless switched off.
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);

    // A check the user asked for: every outcome is reported, "up to date" and failures included.
    // Does nothing while `canCheck` is false.
    void checkForUpdates();

    // Runs the automatic check when its time has come, else waits on. The updater's timer calls
    // it; after a suspend or a clock change it simply finds the check due or re-arms.
    void checkIfDue();

    // When the next automatic check is due; invalid while none is scheduled.
    QDateTime nextAutomaticCheck() const { return m_nextCheck; }
    // When the last check started; invalid before the first.
    QDateTime lastCheck() const;

Q_SIGNALS:
    void canCheckChanged(bool canCheck);
    // `waiting` may have changed.
    void waitingChanged();

private:
    QDateTime currentTime() const;
    QString language() const;
    int rolloutGroup();
    void setCanCheck(bool canCheck);
    void scheduleNext();
    void beginCheck(bool userInitiated);
    void finishCheck(bool userInitiated, const FeedResponse &response);
    UpdateCheckResult resultFor(bool userInitiated, const FeedResponse &response);
    void present(const UpdateCheckResult &result);
    void answer(const UpdateCheckResult &result, UpdatePrompt::Choice choice);
    void openInBrowser(const QUrl &url);
    void fetchFromNetwork(const QUrl &url, std::function<void(FeedResponse)> done);

    Options m_options;
    std::unique_ptr<QSettings> m_settings;
    QUrl m_feedUrl;
    bool m_started = false;
    bool m_canCheck = false;
    bool m_checking = false;
    bool m_presenting = false;
    QDateTime m_startedAt;
    QDateTime m_nextCheck;
    QTimer m_timer;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};

} // namespace tarnu
