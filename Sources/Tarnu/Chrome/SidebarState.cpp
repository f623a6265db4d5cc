/*
 * Keeps the sidebar's shown flag, which starts shown, and signals observers after each store.
 */
#include "Tarnu/Chrome/SidebarState.h"

namespace tarnu {

SidebarState::SidebarState(QObject *parent)
    : QObject(parent)
{
}

void SidebarState::setSidebarVisible(bool visible)
{
    m_sidebarVisible = visible;
    Q_EMIT sidebarVisibleChanged();
}

} // namespace tarnu
