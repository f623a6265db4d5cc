/*
 * Keeps key handlers, each tied to an owner widget and a level, and offers each press to the open
 * menu first, then to the handlers in level order. An entry is removed by its handle, either on
 * request or when its owner is destroyed.
 */
#include "Tarnu/Overlay/KeyRouter.h"

#include "Tarnu/Overlay/EventHub.h"
#include "Tarnu/Overlay/MenuController.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace tarnu {

KeyRouter *KeyRouter::shared()
{
    // Creating the router installs the application event filter, so the first registration also
    // starts the delivery of presses.
    static KeyRouter *router = [] {
        EventHub::install();
        return new KeyRouter();
    }();
    return router;
}

KeyRouter::KeyRouter(QObject *parent)
    : QObject(parent)
{
}

quint64 KeyRouter::add(QWidget *owner, Level level, Handler handler)
{
    const quint64 handle = m_next++;
    m_entries.push_back({handle, owner, level, std::move(handler)});
    if (owner) {
        // When the owner goes, its entry goes too; a KeyMonitor's later remove of the same handle
        // then finds nothing.
        connect(owner, &QObject::destroyed, this, [this, handle] { remove(handle); });
    }
    return handle;
}

void KeyRouter::remove(quint64 handle)
{
    std::erase_if(m_entries, [handle](const Entry &e) { return e.handle == handle; });
}

bool KeyRouter::route(QKeyEvent *event, QWidget *window)
{
    if (MenuController::isOpen()) {
        switch (MenuController::shared()->handleKey(event, window)) {
        case MenuController::KeyVerdict::Taken:
            return true;
        case MenuController::KeyVerdict::StandAside:
            return false;
        case MenuController::KeyVerdict::ClosedPassOn:
            break;
        }
    }

    // Handlers may add or remove handlers while they run: ask in the order fixed now, and skip
    // any that is gone by its turn.
    std::vector<std::pair<Level, quint64>> order;
    order.reserve(m_entries.size());
    // Reversing before the stable sort asks the newest handler first within a level. Window
    // handlers added as 1 then 2 are asked 2 then 1, both after any Modal handler.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        order.emplace_back(it->level, it->handle);
    std::stable_sort(
        order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    for (const auto &[level, handle] : order) {
        auto it = std::find_if(
            m_entries.begin(), m_entries.end(), [h = handle](const Entry &e) { return e.handle == h; });
        if (it == m_entries.end())
            continue;
        QWidget *owner = it->owner;
        // Handlers whose owner is gone, hidden or in another top-level window are skipped for this
        // press.
        if (!owner || !owner->isVisible() || owner->window() != window)
            continue;
        Handler handler = it->handler; // the entry may be removed while it runs
        if (handler(event))
            return true;
    }
    return false;
}

} // namespace tarnu
