/*
 * Reads the desktop's colour scheme and animation setting from the XDG portal and follows their
 * changes. The constructor first applies the environment overrides, which fix a value and stop it
 * from being followed. For every setting still followed, it subscribes to SettingChanged and
 * starts one asynchronous read. Read answers and change signals both go through apply(), which
 * takes off the variant wrappers and maps the value to dark or reduceMotion; the setters emit only
 * when the value changes. The signalled flags make a change signal win over a read answer that
 * arrives after it. readPortal tries ReadOne first and falls back to Read once.
 */
#include "Platform/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

namespace tarnu {

namespace {

constexpr auto kService = "org.freedesktop.portal.Desktop";
constexpr auto kPath = "/org/freedesktop/portal/desktop";
constexpr auto kInterface = "org.freedesktop.portal.Settings";
constexpr auto kAppearance = "org.freedesktop.appearance";
constexpr auto kColorScheme = "color-scheme";
constexpr auto kInterfaceSettings = "org.gnome.desktop.interface";
constexpr auto kAnimations = "enable-animations";
// Long enough for a portal that is being started by the call, short enough not to linger.
constexpr int kTimeoutMs = 1500;

// The value is compared byte for byte, so an unset variable or any other value, "Dark" included,
// gives nullopt and leaves the portal in charge.
std::optional<bool> overrideFromEnvironment(const char *name, const char *yes, const char *no)
{
    const QByteArray value = qgetenv(name);
    if (value == yes)
        return true;
    if (value == no)
        return false;
    return std::nullopt;
}

std::optional<bool> darkOverride()
{
    return overrideFromEnvironment("TARNU_COLOR_SCHEME", "dark", "light");
}
std::optional<bool> reduceMotionOverride()
{
    return overrideFromEnvironment("TARNU_REDUCE_MOTION", "1", "0");
}

void readPortal(const QDBusConnection &bus, const QString &nameSpace, const QString &key, QObject *context,
    std::function<void(std::optional<QVariant>)> done, bool legacy)
{
    // ReadOne answers the value itself; Read wraps it in one more variant.
    QDBusMessage call
        = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
            QString::fromLatin1(kInterface), legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    call << nameSpace << key;
    // The watcher is parented to context and the connection uses context, so the callback never
    // runs after context is destroyed.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kTimeoutMs), context);
    // Only the bus's name is captured, and a connection is rebuilt from it for the legacy retry.
    const QString busName = bus.name();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
        [busName, nameSpace, key, context, done = std::move(done), legacy](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            if (reply.type() == QDBusMessage::ErrorMessage) {
                // The fallback happens at most once: the retry passes legacy as true, so a second
                // UnknownMethod ends in nullopt.
                if (!legacy && reply.errorName() == u"org.freedesktop.DBus.Error.UnknownMethod") {
                    readPortal(QDBusConnection(busName), nameSpace, key, context, done, true);
                    return;
                }
                done(std::nullopt);
                return;
            }
            if (reply.arguments().isEmpty()) {
                done(std::nullopt);
                return;
            }
            // unwrap takes off both the ReadOne wrapper and the extra Read layer.
            done(portal::unwrap(reply.arguments().constFirst()));
        });
}

} // namespace

namespace portal {

bool sessionBusIsReachable()
{
    // When an address is set, the bus is assumed reachable without being checked.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QVariant unwrap(QVariant value)
{
    // The portal wraps values in variants (the old Read method twice); take them all off.
    for (int depth = 0; depth < 8 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

void readSetting(const QDBusConnection &bus, const QString &nameSpace, const QString &key, QObject *context,
    std::function<void(std::optional<QVariant>)> done)
{
    // Without a bus, done runs at once, before readSetting returns.
    if (!bus.isConnected()) {
        done(std::nullopt);
        return;
    }
    readPortal(bus, nameSpace, key, context, std::move(done), false);
}

bool followSettingChanges(const QDBusConnection &bus, QObject *receiver, const char *slot)
{
    if (!bus.isConnected())
        return false;
    // The bus library matches the slot's parameters by type name, and "QDBusVariant" is only known
    // by name once registered: without this the connection silently fails. Naming the service makes
    // the bus library drop the same signal sent by anyone else.
    qRegisterMetaType<QDBusVariant>();
    // The connection is copied because connect is not a const member.
    return QDBusConnection(bus).connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), receiver, slot);
}

} // namespace portal

DesktopSettings *DesktopSettings::shared()
{
    // Built once, on the first call, and never deleted.
    static DesktopSettings *const settings = [] {
        // When the environment decides both settings, the session bus is never touched.
        const bool needsBus = !darkOverride() || !reduceMotionOverride();
        if (needsBus && portal::sessionBusIsReachable())
            return new DesktopSettings(QDBusConnection::sessionBus());
        // A connection with no name has no bus behind it, so the constructor returns early and
        // only the environment and the defaults count.
        return new DesktopSettings(QDBusConnection(QString()));
    }();
    return settings;
}

DesktopSettings::DesktopSettings(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_busName(bus.name())
{
    if (const auto dark = darkOverride()) {
        m_dark = *dark;
        m_followsColorScheme = false;
    }
    if (const auto reduce = reduceMotionOverride()) {
        m_reduceMotion = *reduce;
        m_followsAnimations = false;
    }
    // When both values are overridden or there is no bus, there is no subscription and no read.
    if ((!m_followsColorScheme && !m_followsAnimations) || !bus.isConnected())
        return;

    // Subscribing before the reads means a change that arrives while a read is pending is not
    // lost.
    portal::followSettingChanges(bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (m_followsColorScheme)
        read(Setting::colorScheme);
    if (m_followsAnimations)
        read(Setting::animations);
}

void DesktopSettings::read(Setting setting)
{
    const bool scheme = setting == Setting::colorScheme;
    portal::readSetting(QDBusConnection(m_busName),
        QString::fromLatin1(scheme ? kAppearance : kInterfaceSettings),
        QString::fromLatin1(scheme ? kColorScheme : kAnimations), this,
        [this, setting](std::optional<QVariant> value) {
            // No portal, no such setting or no answer in time: keep what we have.
            // A change signal already gave the value: a late answer must not undo it.
            const bool signalled
                = setting == Setting::colorScheme ? m_colorSchemeSignalled : m_animationsSignalled;
            // Without a value, the current setting stays as it is.
            if (value && !signalled)
                apply(setting, *value);
        });
}

void DesktopSettings::onSettingChanged(
    const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    // A setting fixed by the environment ignores change signals as well.
    if (m_followsColorScheme && nameSpace == QLatin1String(kAppearance)
        && key == QLatin1String(kColorScheme)) {
        m_colorSchemeSignalled = true;
        apply(Setting::colorScheme, value.variant());
    } else if (m_followsAnimations && nameSpace == QLatin1String(kInterfaceSettings)
        && key == QLatin1String(kAnimations)) {
        m_animationsSignalled = true;
        apply(Setting::animations, value.variant());
    }
}

void DesktopSettings::apply(Setting setting, const QVariant &wrapped)
{
    const QVariant value = portal::unwrap(wrapped);
    if (setting == Setting::colorScheme) {
        // 0 no preference, 1 prefer dark, 2 prefer light.
        switch (value.typeId()) {
        // Any integer width is accepted: 1 means dark, while 0 and 2 mean light. A value of any
        // other type, a string for example, leaves the scheme unchanged.
        case QMetaType::UInt:
        case QMetaType::Int:
        case QMetaType::UShort:
        case QMetaType::Short:
        case QMetaType::UChar:
        case QMetaType::ULongLong:
        case QMetaType::LongLong:
            setDark(value.toLongLong() == 1);
            break;
        default:
            break;
        }
    } else if (value.typeId() == QMetaType::Bool) {
        // The setting is inverted: enable-animations true means reduceMotion false.
        setReduceMotion(!value.toBool());
    }
}

void DesktopSettings::setDark(bool dark)
{
    // Repeated reads or signals with the same value notify nobody.
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT colorSchemeChanged();
}

void DesktopSettings::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
}

} // namespace tarnu
