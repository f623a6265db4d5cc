/*
 * Forwards the main window's two sidebar needs to Sidebar, so that only this file includes the
 * sidebar's own header.
 */
#include "Tarnu/Shell/SidebarSlot.h"

#include "Tarnu/Live/Hub.h"
#include "Tarnu/Sidebar/Sidebar.h"

namespace tarnu {

QWidget *makeSidebar(const Objects &objects, QWidget *parent)
{
    return new Sidebar(objects, parent);
}

QList<Destination> sidebarOrder(const Hub &hub)
{
    return Sidebar::order(hub);
}

} // namespace tarnu
