#include "Tarnu/Shell/SidebarSlot.h"

#include "Tarnu/Hub.h"
#include "Tarnu/Sidebar/Sidebar.h"

namespace tarnu {

QWidget *makeSidebar(Router *router, Hub *hub, Session *session, QWidget *parent)
{
    return new Sidebar(Sidebar::Sources {router, hub, session}, parent);
}

QList<Destination> sidebarOrder(const Hub &hub)
{
    return Sidebar::order(hub);
}

} // namespace tarnu
