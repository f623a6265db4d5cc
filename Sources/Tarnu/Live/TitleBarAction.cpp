/*
 * Works out what a double click on the title bar does from the desktop's window-manager setting,
 * read once through the settings portal on the session bus and then followed through its change
 * signal. An environment variable can fix the setting instead, with no bus. The shared instance
 * hands the window drag area a callback that reads its current action at each double click.
 */
#include "Tarnu/Live/TitleBarAction.h"

#include "Platform/DesktopSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace tarnu {

namespace {

constexpr auto kNamespace = "org.gnome.desktop.wm.preferences";
constexpr auto kKey = "action-double-click-titlebar";

} // namespace

// Only "minimize" minimizes and the four listed values do nothing; any other text zooms, so
// "toggle-maximize", an empty string or an unknown word all give zoom.
TitleBarAction::Action TitleBarAction::fromSetting(const QString &value)
{
    if (value == u"minimize")
        return Action::minimize;
    if (value == u"none" || value == u"lower" || value == u"menu" || value == u"toggle-shade")
        return Action::none;
    return Action::zoom;
}

TitleBarAction *TitleBarAction::shared()
{
    static TitleBarAction *const action = [] {
        WindowDragArea::setDoubleClickAction([] { return TitleBarAction::shared()->action(); });
        if (qEnvironmentVariableIsSet("TARNU_TITLEBAR_DOUBLE_CLICK")) {
            // A default-constructed connection is not connected, so the constructor subscribes to
            // nothing and only the forced value counts.
            auto *a = new TitleBarAction(QDBusConnection(QString()), qApp);
            a->setSetting(qEnvironmentVariable("TARNU_TITLEBAR_DOUBLE_CLICK"));
            return a;
        }
        if (portal::sessionBusIsReachable())
            return new TitleBarAction(QDBusConnection::sessionBus(), qApp);
        return new TitleBarAction(QDBusConnection(QString()), qApp);
    }();
    return action;
}

TitleBarAction::TitleBarAction(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
{
    // Without a connected bus nothing is read or followed, and the action stays as initialised.
    if (!bus.isConnected())
        return;
    portal::followSettingChanges(bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    portal::readSetting(bus, QString::fromLatin1(kNamespace), QString::fromLatin1(kKey), this,
        [this](std::optional<QVariant> value) {
            // No portal, or a desktop without this setting: double clicks zoom. A
            // change signal that came first must not be undone by a late answer.
            if (value && !m_signalled)
                apply(*value);
        });
}

void TitleBarAction::setSetting(const QString &value)
{
    // Marking the value as signalled stops a portal answer still in flight from replacing it.
    m_signalled = true;
    m_setting = value;
    m_action = fromSetting(value);
    Q_EMIT changed();
}

void TitleBarAction::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace != QLatin1String(kNamespace) || key != QLatin1String(kKey))
        return;
    m_signalled = true;
    apply(value.variant());
}

void TitleBarAction::apply(const QVariant &wrapped)
{
    const QVariant value = portal::unwrap(wrapped);
    // A value that is not text after unwrapping is ignored, keeping the previous setting and
    // action and emitting nothing.
    if (value.typeId() != QMetaType::QString)
        return;
    m_setting = value.toString();
    m_action = fromSetting(m_setting);
    Q_EMIT changed();
}

} // namespace tarnu
