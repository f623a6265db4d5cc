// The grid's heights: a made card's, measured at its cell's width and kept until its layout
// changes; the estimate every card never made stands at (the mean of those measured at the
// grid's width); a line's (its tallest card's) and the whole column's.
#include "Tarnu/Kit/LazyGridSlot.h"

#include <algorithm>

namespace tarnu {

namespace {

constexpr size_t kKeptWidths = 3;

// A card's height at `width`, bounded as a layout would bound it.
int measure(QWidget *w, int width)
{
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    return std::clamp(h, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight()));
}

} // namespace

int LazyGrid::columnCount(int) const
{
    return 1;
}

int LazyGrid::outset(const QWidget *) const
{
    return 0;
}

int LazyGrid::cellWidth(int width, int columns)
{
    return std::max(0, int((width - kSpacing * (columns - 1)) / qreal(columns)));
}

int LazyGrid::heightAt(Slot &slot, int cell) const
{
    if (slot.dirty) {
        slot.dirty = false;
        slot.heights.clear();
        // A card that gained or lost a Tab stop (a reply field made) is put in order again.
        const qsizetype stops = LazyGridParts::tabStops(slot.row).size();
        if (stops != slot.stops) {
            slot.stops = stops;
            slot.chained = false;
            m_chainPending = true;
        }
    }
    for (const auto &[w, h] : slot.heights) {
        if (w == cell)
            return h;
    }
    const int out = outset(slot.row);
    const int h = measure(slot.row, cell + 2 * out) - 2 * out;
    ++slot.measures;
    // Layouts ask at a few widths while they settle: the last few answers are kept.
    if (slot.heights.size() >= kKeptWidths)
        slot.heights.erase(slot.heights.begin());
    slot.heights.emplace_back(cell, h);
    return h;
}

int LazyGrid::heightOf(const Slot &slot, int cell) const
{
    if (slot.row)
        return heightAt(const_cast<Slot &>(slot), cell);
    if (!slot.dirty) {
        for (const auto &[w, h] : slot.heights) {
            if (w == cell)
                return h;
        }
    }
    return m_estimate;
}

int LazyGrid::lineHeight(qsizetype start, int columns, int cell) const
{
    int h = 0;
    const qsizetype end = std::min<qsizetype>(start + columns, m_slots.size());
    for (qsizetype i = start; i < end; ++i)
        h = std::max(h, heightOf(*m_slots[i], cell));
    return h;
}

int LazyGrid::heightForWidth(int width) const
{
    // Before any layout asked, the grid has no width worth laying out at (a widget starts
    // 100 wide); from now on it follows the width it is given.
    m_asked = true;
    // Layouts also ask at widths the grid can never have; its height at those is its height at
    // the nearest width it can have, so a grid of fixed width measures at one width only.
    width = std::clamp(width, minimumWidth(), std::max(minimumWidth(), maximumWidth()));
    const int columns = std::max(1, columnCount(width));
    const int cell = cellWidth(width, columns);
    const ColumnHeight &kept = m_columnHeight;
    if (kept.at == m_heightsAt && kept.cell == cell && kept.columns == columns)
        return kept.height;
    const quint64 at = m_heightsAt;
    int sum = 0, lines = 0;
    for (qsizetype start = 0; start < m_slots.size(); start += columns, ++lines)
        sum += lineHeight(start, columns, cell);
    const int height = lines == 0 ? 0 : sum + kSpacing * (lines - 1);
    // Measuring a card may have changed what the others answer (its layout told the grid).
    if (m_heightsAt == at)
        keepColumnHeight(cell, columns, height);
    return height;
}

void LazyGrid::keepColumnHeight(int cell, int columns, int height) const
{
    m_columnHeight = {cell, columns, m_heightsAt, height};
}

QSize LazyGrid::sizeHint() const
{
    if (!m_asked)
        return QSize(0, 0);
    return QSize(width(), heightForWidth(width()));
}

QSize LazyGrid::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void LazyGrid::restartEstimate(int width)
{
    if (width == m_estimateWidth)
        return;
    m_estimateWidth = width;
    m_heightSum = 0;
    m_heightCount = 0;
    for (Slot *slot : std::as_const(m_slots))
        slot->counted = false;
}

void LazyGrid::countHeight(Slot &slot, int height)
{
    if (slot.counted)
        return;
    slot.counted = true;
    m_heightSum += height;
    ++m_heightCount;
}

bool LazyGrid::reestimate(int columns, int cell)
{
    if (m_heightCount == 0 || int(m_heightSum / m_heightCount) == m_estimate)
        return false;
    m_estimate = int(m_heightSum / m_heightCount);
    heightsChanged();
    for (qsizetype start = 0; start < m_slots.size(); start += columns) {
        const int h = lineHeight(start, columns, cell);
        for (qsizetype i = start; i < std::min<qsizetype>(start + columns, m_slots.size()); ++i)
            m_slots[i]->height = h;
    }
    return true;
}

} // namespace tarnu
