// The update controller the rest of the client uses: whether a check may start, the automatic
// checks switch, checking now, and the version text of this build.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "Platform/Updater.h"

namespace tarnu {

// What the build says about itself. A missing or empty value counts as absent.
struct BundleInfo {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    // The update feed address; absent when the build names none.
    std::optional<QString> feedUrl;

    // The values baked into this build.
    static BundleInfo fromBuild();
};

class Updates final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY automaticChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    using BundleReader = std::function<BundleInfo()>;

    static Updates *shared();

    // `bundle` is read once here for the feed and the installed version, and again on every read of
    // `version`. The bundle-derived fields of `options` (feed, installed and display versions) are
    // filled from it; the rest stands in for the updater's clock, network, messages and settings.
    explicit Updates(BundleReader bundle = &BundleInfo::fromBuild, Updater::Options options = {},
        QObject *parent = nullptr);

    // The updater this controller owns.
    Updater *controller() const { return m_controller; }

    // Whether a check may start now; follows the updater.
    bool canCheck() const { return m_canCheck; }
    // Why not, when it may not: the build names no feed, a check is on its way, or its message
    // waits for an answer.
    Updater::Wait waiting() const { return m_controller->waiting(); }
    // Whether the updater checks on its own once a day.
    bool automatic() const { return m_automatic; }
    // Writes the updater's setting first, then publishes the value (observers are told on every
    // write, even of an equal value).
    void setAutomatic(bool automatic);

    // Asks the updater to check now; it reports the outcome in its own message.
    void checkNow();

    // "short version (build)", e.g. "2.4.0 (318)"; "1.0.0" and "1" stand in for a missing part.
    QString version() const;
    static QString versionText(const BundleInfo &bundle);

Q_SIGNALS:
    void canCheckChanged();
    void waitingChanged();
    void automaticChanged();

private:
    void setCanCheck(bool canCheck);

    BundleReader m_bundle;
    Updater *m_controller = nullptr;
    bool m_canCheck = false;
    bool m_automatic = true;
};

} // namespace tarnu
