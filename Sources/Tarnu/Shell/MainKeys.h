// The main window's keys as pure decisions: which press does what in which pane, and where an
// arrow step through the sidebar lands. MainView feeds them the live state and performs the result.
#pragma once

#include <QList>
#include <Qt>

#include "Tarnu/Navigation/Router.h"

namespace tarnu::MainKeys {

// What the window does with a press; `none` lets it go on to the window and the menus.
enum class Action {
    none,
    runToastAction, // Ctrl+Z while the toast offers an action
    deleteIdea, // Ctrl+Backspace in the ideas pane
    sidebarUp, // stepSidebar(-1)
    sidebarDown, // stepSidebar(+1)
    toIdeas, // the inward arrow from the sidebar onto an open space
    previousIdea,
    nextIdea,
    toSidebar, // the outward arrow from the ideas while the sidebar shows
};

struct Press {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
};

struct State {
    Pane pane = Pane::sidebar;
    bool arabic = false;
    bool modalOpen = false;
    bool textHasKeyboard = false; // a field or editor has the keyboard
    bool sidebarVisible = true;
    bool selectionIsSpace = false;
    bool toastHasAction = false;
};

// Ctrl stands for the design's Command key. Only Shift, Control, Alt and Meta count as modifiers;
// the keypad and group-switch flags are ignored, so plain arrows count as unmodified.
Action dispatch(const Press &press, const State &state);

// The destination an arrow step lands on: the current destination's place in `order` (0 when it is
// not there), moved by `delta` and clamped to the ends; no wrap-around. A nil current destination
// counts as today. An empty order stays on the current destination.
Destination stepTarget(const QList<Destination> &order, const std::optional<Destination> &current, int delta);

} // namespace tarnu::MainKeys
