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

std::optional<bool> overrideFromEnvironment(const char *name, const char *yes, const char *no)
{
    const QByteArray value = qgetenv(name);
    if (value == yes)
        return true;
    if (value == no)
        return false;
    return std::nullopt;
}

std::optional<bool> darkOverride() { return overrideFromEnvironment("TARNU_COLOR_SCHEME", "dark", "light"); }
std::optional<bool> reduceMotionOverride() { return overrideFromEnvironment("TARNU_REDUCE_MOTION", "1", "0"); }

// The portal wraps values in variants (the old Read method twice); take them all off.
QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 8 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Whether a session bus can exist without starting one: libdbus would otherwise try to autolaunch a
// private bus, which never has a portal on it.
bool sessionBusIsReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

DesktopSettings *DesktopSettings::shared()
{
    static DesktopSettings *const settings = [] {
        const bool needsBus = !darkOverride() || !reduceMotionOverride();
        if (needsBus && sessionBusIsReachable())
            return new DesktopSettings(QDBusConnection::sessionBus());
        return new DesktopSettings(QDBusConnection(QString()));
    }();
    return settings;
}

DesktopSettings::DesktopSettings(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_busName(bus.name())
{
    if (const auto dark = darkOverride()) {
        m_dark = *dark;
        m_followsColorScheme = false;
    }
    if (const auto reduce = reduceMotionOverride()) {
        m_reduceMotion = *reduce;
        m_followsAnimations = false;
    }
    if ((!m_followsColorScheme && !m_followsAnimations) || !bus.isConnected())
        return;

    // Changes are only taken from the portal itself: naming the service makes the bus library
    // drop the same signal sent by anyone else.
    // The bus library matches the slot's parameters by type name, and "QDBusVariant" is only known
    // by name once registered: without this the connection silently fails.
    qRegisterMetaType<QDBusVariant>();
    QDBusConnection(m_busName)
        .connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                 QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (m_followsColorScheme)
        read(Setting::colorScheme, false);
    if (m_followsAnimations)
        read(Setting::animations, false);
}

void DesktopSettings::read(Setting setting, bool legacy)
{
    // ReadOne answers the value itself; portals before version 2 only have Read, which wraps it in
    // one more variant.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface),
                                                       legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    if (setting == Setting::colorScheme)
        call << QString::fromLatin1(kAppearance) << QString::fromLatin1(kColorScheme);
    else
        call << QString::fromLatin1(kInterfaceSettings) << QString::fromLatin1(kAnimations);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection(m_busName).asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, setting, legacy](QDBusPendingCallWatcher *w) { onReadFinished(w, setting, legacy); });
}

void DesktopSettings::onReadFinished(QDBusPendingCallWatcher *watcher, Setting setting, bool legacy)
{
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (!legacy && reply.errorName() == u"org.freedesktop.DBus.Error.UnknownMethod")
            read(setting, true);
        // No portal, no such setting or no answer in time: keep what we have.
        return;
    }
    const bool signalled = setting == Setting::colorScheme ? m_colorSchemeSignalled : m_animationsSignalled;
    if (signalled || reply.arguments().isEmpty())
        return;
    apply(setting, reply.arguments().constFirst());
}

void DesktopSettings::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (m_followsColorScheme && nameSpace == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme)) {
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
    const QVariant value = unwrap(wrapped);
    if (setting == Setting::colorScheme) {
        // 0 no preference, 1 prefer dark, 2 prefer light.
        switch (value.typeId()) {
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
        setReduceMotion(!value.toBool());
    }
}

void DesktopSettings::setDark(bool dark)
{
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
