// What the suites reach of the tray panel: the new-space button, the list with its entry rows,
// and the rows that open the main window and quit.
#pragma once

#include "Tarnu/MenuBar/MenuBarView.h"

namespace tarnu {

struct MenuBarViewProbe {
    static IconButton *newSpaceButton(const MenuBarView *view) { return view->m_newSpace; }
    static QWidget *list(const MenuBarView *view) { return view->m_list; }
    // The rows of the `entries` state, in the hub's order.
    static QList<QWidget *> entryRows(const MenuBarView *view) { return view->entryRows(); }
    static QWidget *openRow(const MenuBarView *view) { return view->m_openRow; }
    static QWidget *quitRow(const MenuBarView *view) { return view->m_quitRow; }
};

} // namespace tarnu
