/*
 * Ties a KeyRouter registration to a child object of its owner widget, so that deleting either the
 * owner or the monitor removes the handler.
 */
#include "Tarnu/Overlay/KeyMonitor.h"

#include <QWidget>

namespace tarnu {

KeyMonitor::KeyMonitor(QWidget *owner, KeyRouter::Level level, KeyRouter::Handler handler)
    : QObject(owner)
    , m_handle(KeyRouter::shared()->add(owner, level, std::move(handler)))
{
}

KeyMonitor::~KeyMonitor()
{
    KeyRouter::shared()->remove(m_handle);
}

KeyMonitor *onKeyDown(QWidget *owner, KeyRouter::Handler handler, KeyRouter::Level level)
{
    return new KeyMonitor(owner, level, std::move(handler));
}

} // namespace tarnu
