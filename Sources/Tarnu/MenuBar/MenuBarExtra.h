// The menu-bar extra on this desktop: a tray icon wearing MenuBarLabel's face, whose click opens
// MenuBarView in a small frameless panel by the icon (or at the pointer when the tray host does
// not tell where its icon is).
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include "Tarnu/MenuBar/MenuBarView.h"

class QSystemTrayIcon;

namespace tarnu {

class MenuBarLabel;

class MenuBarExtra final : public QObject {
    Q_OBJECT
public:
    // Whether the desktop has a tray to put the icon in.
    static bool available();

    // Where the panel goes: under the icon (over it when the screen has no room below), its
    // trailing edge lined up with the icon's, kept on the screen; at the pointer when the icon's
    // place is unknown (an empty rectangle).
    static QPoint panelPosition(
        const QRect &icon, const QPoint &pointer, const QSize &panel, const QRect &screen);

    MenuBarExtra(
        MenuBarLabel *label, const Objects &objects, MenuBarView::Hooks hooks, QObject *parent = nullptr);
    ~MenuBarExtra() override;

    // Puts the icon in the tray.
    void show();

    MenuBarLabel *label() const { return m_label; }
    // The panel window and its content (created on first use).
    QWidget *panel();
    MenuBarView *view();

    void showPanel();
    void hidePanel();
    bool panelVisible() const;

private:
    void ensurePanel();
    void updateFace();

    MenuBarLabel *m_label;
    Objects m_objects;
    MenuBarView::Hooks m_hooks;
    QSystemTrayIcon *m_tray = nullptr;
    QPointer<QWidget> m_panel;
    QPointer<MenuBarView> m_view;
};

} // namespace tarnu
