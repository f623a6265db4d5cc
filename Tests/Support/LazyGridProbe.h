// What the suites read of a grid's made cards beyond what it shows: where a card belongs (it may
// still be gliding there), how it is drawn while it arrives, and how often its height was measured.
#pragma once

#include "Tarnu/Kit/LazyGridSlot.h"

#include <algorithm>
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
    // The column's height at `width`, walked over every line as it stands now (nothing kept).
    static int walkedHeight(const LazyGrid *grid, int width)
    {
        width = std::clamp(width, grid->minimumWidth(), std::max(grid->minimumWidth(), grid->maximumWidth()));
        const int columns = std::max(1, grid->columnCount(width));
        const int cell = LazyGrid::cellWidth(width, columns);
        int sum = 0, lines = 0;
        for (qsizetype start = 0; start < grid->m_slots.size(); start += columns, ++lines)
            sum += grid->lineHeight(start, columns, cell);
        return lines == 0 ? 0 : sum + LazyGrid::kSpacing * (lines - 1);
    }
    // How many times the card's height has been measured since it joined the grid.
    static int measureCount(const LazyGrid *grid, QWidget *card)
    {
        const LazyGrid::Slot *slot = grid->m_byCard.value(card);
        return slot ? slot->measures : 0;
    }
};

} // namespace tarnu
