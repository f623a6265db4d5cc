// What a double click on a title bar does, as the desktop is set: GNOME's
// "action-double-click-titlebar" of "org.gnome.desktop.wm.preferences", read through the desktop
// portal and followed live. The shared one answers the kit's title bars.
#pragma once

#include "Tarnu/Chrome/WindowDragArea.h"

#include <QDBusVariant>
#include <QObject>
#include <QString>

class QDBusConnection;

namespace tarnu {

class TitleBarAction final : public QObject {
    Q_OBJECT

public:
    using Action = WindowDragArea::DoubleClick;

    // The desktop's setting in words: "minimize" minimises, "none" does nothing, and so do the
    // actions a client cannot perform for the window manager ("lower", "menu", "toggle-shade");
    // "toggle-maximize" and its one-direction variants, any other text and no setting zoom.
    static Action fromSetting(const QString &value);

    // Follows the portal on the session bus, and answers the title bars' double clicks from then
    // on. TARNU_TITLEBAR_DOUBLE_CLICK, when set, decides instead (in the setting's words), for
    // tests and demos.
    static TitleBarAction *shared();

    // Follows the portal on `bus`; a bus that is not connected leaves the default (zoom).
    explicit TitleBarAction(const QDBusConnection &bus, QObject *parent = nullptr);

    Action action() const { return m_action; }
    // The setting's text as last read; empty while unknown.
    const QString &setting() const { return m_setting; }

    // Tests: decide the setting here.
    void setSetting(const QString &value);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void apply(const QVariant &value);

    QString m_setting;
    Action m_action = Action::zoom;
    // A change signal came first: a late answer to the first read must not undo it.
    bool m_signalled = false;
};

} // namespace tarnu
