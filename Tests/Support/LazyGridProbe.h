// What the suites read of a grid's made cards beyond what it shows: where a card belongs (it may
// still be gliding there), how it is drawn while it arrives, and how often its height was measured.
#pragma once

#include "Tarnu/Kit/LazyGridSlot.h"

#include <optional>

namespace tarnu {

struct LazyGridProbe {
    using Arrival = LazyGrid::ArrivalEffect::Now;

    // Where a made card belongs, or -1 for a card not in the grid.
    static int targetTop(const LazyGrid *grid, QWidget *card)
    {
        const LazyGrid::Slot *slot = grid->m_byCard.value(card);
        return slot ? slot->top : -1;
    }
    // How an arriving card is drawn now; none once it has arrived.
    static std::optional<Arrival> arrival(const LazyGrid *grid, QWidget *card)
    {
        const LazyGrid::Slot *slot = grid->m_byCard.value(card);
        if (!slot || !slot->arriving)
            return std::nullopt;
        return slot->arriving->now();
    }
    // How many times the card's height has been measured since it joined the grid.
    static int measureCount(const LazyGrid *grid, QWidget *card)
    {
        const LazyGrid::Slot *slot = grid->m_byCard.value(card);
        return slot ? slot->measures : 0;
    }
};

} // namespace tarnu
