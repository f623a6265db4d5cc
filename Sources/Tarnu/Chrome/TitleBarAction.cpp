/*
 * Tracks what a double click on the title bar should do, taken from the desktop setting that the
 * settings portal gives over the session bus. One shared instance is made: from an environment
 * override, from the session bus when one is reachable, or otherwise without a connected bus. On a
 * connected bus it subscribes to setting changes and then asks for the current value, falling back
 * from ReadOne to the older Read. Once a change signal or the override has set the value, read
 * replies are ignored. Each accepted value is mapped to an action and announced through changed.
 */
#include "Tarnu/Chrome/TitleBarAction.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>

namespace tarnu {

namespace {

constexpr auto kService = "org.freedesktop.portal.Desktop";
constexpr auto kPath = "/org/freedesktop/portal/desktop";
constexpr auto kInterface = "org.freedesktop.portal.Settings";
constexpr auto kNamespace = "org.gnome.desktop.wm.preferences";
constexpr auto kKey = "action-double-click-titlebar";
constexpr int kTimeoutMs = 1500;

// The portal wraps values in variants (its old Read method twice).
QVariant unwrap(QVariant value)
{
    // Peels at most eight layers, so a value nested deeper stays a variant and fails the string
    // check in apply.
    for (int depth = 0; depth < 8 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Without an address or a bus socket, libdbus would autolaunch a private bus that has no portal.
bool sessionBusIsReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

TitleBarAction::Action TitleBarAction::fromSetting(const QString &value)
{
    // Anything not named here, unknown values included, zooms.
    if (value == u"minimize")
        return Action::minimize;
    if (value == u"none" || value == u"lower" || value == u"menu" || value == u"toggle-shade")
        return Action::none;
    return Action::zoom;
}

TitleBarAction *TitleBarAction::shared()
{
    // Built once on first use and parented to the application. The override goes through
    // setSetting, which also marks the value as signalled so no read reply replaces it.
    static TitleBarAction *const action = [] {
        if (qEnvironmentVariableIsSet("TARNU_TITLEBAR_DOUBLE_CLICK")) {
            auto *a = new TitleBarAction(QDBusConnection(QString()), qApp);
            a->setSetting(qEnvironmentVariable("TARNU_TITLEBAR_DOUBLE_CLICK"));
            return a;
        }
        if (sessionBusIsReachable())
            return new TitleBarAction(QDBusConnection::sessionBus(), qApp);
        return new TitleBarAction(QDBusConnection(QString()), qApp);
    }();
    return action;
}

// Only the connection's name is kept; each later use opens the connection again by that name.
TitleBarAction::TitleBarAction(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_busName(bus.name())
{
    // Without a connected bus nothing is subscribed or read.
    if (!bus.isConnected())
        return;
    // Registered by name so that the bus library can match the slot's parameter types.
    qRegisterMetaType<QDBusVariant>();
    QDBusConnection(m_busName)
        .connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                 QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Subscribes before reading so a change that arrives between the two is not lost; the first
    // read tries ReadOne.
    read(false);
}

void TitleBarAction::setSetting(const QString &value)
{
    m_signalled = true;
    m_setting = value;
    m_action = fromSetting(value);
    Q_EMIT changed();
}

void TitleBarAction::read(bool legacy)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface),
                                                       legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    call << QString::fromLatin1(kNamespace) << QString::fromLatin1(kKey);
    // Asynchronous, so the caller does not wait on the portal; the watcher is parented to this
    // object and goes with it.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection(m_busName).asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, legacy](QDBusPendingCallWatcher *w) { onReadFinished(w, legacy); });
}

void TitleBarAction::onReadFinished(QDBusPendingCallWatcher *watcher, bool legacy)
{
    // Deferred deletion, because the watcher is still emitting finished.
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Only ReadOne being unknown retries, and only once, with the legacy Read; any other
        // error, or a failed legacy read, ends here.
        if (!legacy && reply.errorName() == u"org.freedesktop.DBus.Error.UnknownMethod")
            read(true);
        // No portal, or a desktop without this setting: double clicks zoom.
        return;
    }
    // A value already taken from the change signal or the override is newer than this reply, so
    // the reply is dropped.
    if (m_signalled || reply.arguments().isEmpty())
        return;
    apply(reply.arguments().constFirst());
}

void TitleBarAction::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    // The portal signals changes to every setting; only the title bar's double-click key is taken.
    if (nameSpace != QLatin1String(kNamespace) || key != QLatin1String(kKey))
        return;
    m_signalled = true;
    apply(value.variant());
}

void TitleBarAction::apply(const QVariant &wrapped)
{
    const QVariant value = unwrap(wrapped);
    // A value that is not a string leaves the setting and the action as they were and emits
    // nothing.
    if (value.typeId() != QMetaType::QString)
        return;
    m_setting = value.toString();
    m_action = fromSetting(m_setting);
    Q_EMIT changed();
}

} // namespace tarnu
