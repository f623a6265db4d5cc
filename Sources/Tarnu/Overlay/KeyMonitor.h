// A key-down handler for as long as a widget lives: the screens' own keys (arrows between the
// sidebar and the list, Ctrl+Z for the toast's undo, Escape for a sheet, the palette's arrows).
#pragma once

#include "Tarnu/Overlay/KeyRouter.h"

#include <QObject>

namespace tarnu {

// The registration of one handler; a child of its widget, so it ends with it. Delete it to end
// the handler earlier.
class KeyMonitor final : public QObject {
    Q_OBJECT

public:
    KeyMonitor(QWidget *owner, KeyRouter::Level level, KeyRouter::Handler handler);
    ~KeyMonitor() override;

private:
    quint64 m_handle = 0;
};

// Offers `handler` every key press typed into `owner`'s own top-level window while `owner` is
// visible and no menu is open; it answers true to consume the press (nothing else sees it).
// Presses typed into another window of the client (the settings window) never reach it.
// The modal host and the palette pass their level, so they are asked before the window.
KeyMonitor *onKeyDown(
    QWidget *owner, KeyRouter::Handler handler, KeyRouter::Level level = KeyRouter::Level::Window);

} // namespace tarnu
