// The sidebar column's content and its keyboard order, in one place so that the main window does
// not depend on how the sidebar is built.
#pragma once

#include <QList>

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Navigation/Router.h"

class QWidget;

namespace tarnu {

class Hub;
class Session;

// The sidebar widget of the main window's sidebar column, taking the main view's objects.
QWidget *makeSidebar(const Objects &objects, QWidget *parent);

// The destinations of the sidebar's rows, top to bottom: today, inbox, my actions, then the
// pinned spaces and the other spaces of `hub.cards()` while their sections are open
// ("tarnu.sidebar.pinnedOpen", "tarnu.sidebar.spacesOpen"; a missing or non-Boolean value counts
// as open). Search has no row and is not in the order.
QList<Destination> sidebarOrder(const Hub &hub);

} // namespace tarnu
