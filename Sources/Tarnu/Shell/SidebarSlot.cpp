#include "Tarnu/Shell/SidebarSlot.h"

#include "Tarnu/Hub.h"
#include "Tarnu/Sidebar/Sidebar.h"

namespace tarnu {

QWidget *makeSidebar(QWidget *parent)
{
    return new Sidebar(parent);
}

QList<Destination> sidebarOrder(const Hub &hub)
{
    return Sidebar::order(hub);
}

} // namespace tarnu
