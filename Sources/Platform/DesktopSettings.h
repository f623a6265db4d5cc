// The desktop's colour scheme and reduce-motion setting, read from the XDG desktop portal and
// followed live.
#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QDBusConnection;

namespace tarnu {

// The desktop portal's Settings interface, for every part of the app that follows a desktop setting.
namespace portal {

// Whether a session bus can exist without starting one: libdbus would otherwise autolaunch a
// private bus, which never has a portal on it.
bool sessionBusIsReachable();

// Reads one setting (`nameSpace`, `key`) without waiting. `done` receives the value with the
// portal's variant wrappers taken off, or nothing when there is no portal, no such setting or no
// answer in time. Portals before version 2 only have the old Read method; it is tried when ReadOne
// is unknown. `done` runs on `context`'s thread, and not at all once `context` is gone.
void readSetting(const QDBusConnection &bus, const QString &nameSpace, const QString &key, QObject *context,
    std::function<void(std::optional<QVariant>)> done);

// Connects `slot`, with the parameters (QString nameSpace, QString key, QDBusVariant value), to the
// portal's SettingChanged signal. Only the portal itself is heard.
bool followSettingChanges(const QDBusConnection &bus, QObject *receiver, const char *slot);

// A value of SettingChanged with the variant wrappers taken off.
QVariant unwrap(QVariant value);

} // namespace portal

// Without a session bus or a portal the desktop counts as light with motion on. Every portal call
// is asynchronous with a short timeout, so nothing waits on the desktop.
//
// The environment decides instead of the portal, for tests and screenshots:
//   TARNU_COLOR_SCHEME=light|dark, TARNU_REDUCE_MOTION=1|0 (other values are ignored).
class DesktopSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    // Follows the portal on the session bus (or only the environment, when it decides both).
    static DesktopSettings *shared();

    // Follows the portal on `bus`; a bus that is not connected leaves the defaults.
    explicit DesktopSettings(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isDark() const { return m_dark; }
    bool reduceMotion() const { return m_reduceMotion; }

Q_SIGNALS:
    void colorSchemeChanged();
    void reduceMotionChanged();

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    enum class Setting { colorScheme, animations };

    void read(Setting setting);
    void apply(Setting setting, const QVariant &value);
    void setDark(bool dark);
    void setReduceMotion(bool reduce);

    QString m_busName;
    bool m_dark = false;
    bool m_reduceMotion = false;
    bool m_followsColorScheme = true;
    bool m_followsAnimations = true;
    // A change signal already gave the value: a late answer to the first read must not undo it.
    bool m_colorSchemeSignalled = false;
    bool m_animationsSignalled = false;
};

} // namespace tarnu
