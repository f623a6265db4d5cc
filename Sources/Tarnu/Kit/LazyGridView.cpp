// The grid and its view: the part of the column that can be seen, the scroll area showing it
// (a windowed grid's owner placing it), the card that keeps the view still while heights above it
// change, and scrolling to a card.
#include "Tarnu/Kit/LazyGridSlot.h"

#include "Tarnu/Paint/Direction.h"

#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace tarnu {

void LazyGrid::setWindowed(bool windowed)
{
    m_windowed = windowed;
}

void LazyGrid::setWindow(const QRect &geometry, int offset)
{
    const bool moved = offset != m_offset || geometry != this->geometry();
    if (!moved)
        return;
    m_offset = offset;
    if (m_inRelayout) {
        // Within a relayout (the owner sizing its range): the cards follow once it is done.
        m_offsetMoved = true;
        setGeometry(geometry);
        return;
    }
    // One relayout for the new geometry and offset together, not one for each.
    m_inRelayout = true;
    setGeometry(geometry);
    m_inRelayout = false;
    relayout(Animate::No, true);
}

QRect LazyGrid::placeOf(const QString &key) const
{
    const auto it = m_byKey.find(key);
    if (it == m_byKey.end() || m_width <= 0)
        return {};
    const Slot &slot = *it->second;
    const qreal cell = std::max<qreal>(0, (m_width - kSpacing * (m_columns - 1)) / qreal(m_columns));
    const int left = int(std::round(slot.column * (cell + kSpacing)));
    const QRect r(left, slot.top, int(std::round(slot.column * (cell + kSpacing) + cell)) - left,
        std::max(slot.height, 0));
    return Paint::mirrored(QRectF(r), m_width, isRightToLeft()).toRect();
}

bool LazyGrid::ensureVisible(const QString &key)
{
    if (!m_byKey.count(key))
        return false;
    // The card stays while the view travels to it, however far it was.
    const QString showingBefore = std::exchange(m_showing, key);
    makeCard(key);
    relayout(Animate::No);
    follow();
    if (!m_scroller) {
        m_showing = showingBefore;
        return true;
    }
    QWidget *viewport = m_scroller->viewport();
    QScrollBar *bar = m_scroller->verticalScrollBar();
    // The cards made around it where the view arrives may be taller or shorter than estimated,
    // which moves it: the view follows it until it stays.
    for (int pass = 0; pass < 8; ++pass) {
        // Where the card stands in the view now, and how far the view must go to show all of it.
        const QRect place = placeOf(key);
        const int top = mapTo(viewport, QPoint(0, place.top() - m_offset)).y();
        const int bottom = top + place.height();
        int by = 0;
        if (top < 0 || place.height() > viewport->height())
            by = top;
        else if (bottom > viewport->height())
            by = bottom - viewport->height();
        if (by == 0)
            break;
        const int before = bar->value();
        bar->setValue(before + by);
        if (bar->value() == before)
            break;
    }
    m_showing = showingBefore;
    return true;
}

QRect LazyGrid::visiblePart() const
{
    if (!isVisible())
        return {};
    // Not bounded by the grid's own height: the cards below its present end count too.
    QRect r(0, -(1 << 24), width(), 1 << 25);
    QPoint offset;
    const QWidget *w = this;
    while (!w->isWindow() && w->parentWidget()) {
        offset += w->pos();
        w = w->parentWidget();
        r &= w->rect().translated(-offset);
    }
    return r.translated(0, m_offset);
}

void LazyGrid::follow()
{
    // The scroll area around the grid: its scrolling brings cards near the view.
    if (m_scroller)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            m_scroller = area;
            // A windowed grid hears of scrolling through its offset, set by the area.
            if (!m_windowed)
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    [this] { relayout(Animate::No, true); });
            area->viewport()->installEventFilter(this);
            return;
        }
    }
}

void LazyGrid::shiftView(int want)
{
    if (!m_scroller)
        return;
    QScrollBar *bar = m_scroller->verticalScrollBar();
    // The scroll range follows the grid's new height only once the layouts above have run.
    const QPointer<QScrollBar> guard(bar);
    bar->setValue(want);
    if (bar->value() != want) {
        QTimer::singleShot(0, this, [guard, want] {
            if (guard)
                guard->setValue(want);
        });
    }
}

LazyGrid::Anchor LazyGrid::anchorIn(const QRect &seen) const
{
    const QScrollBar *bar = m_scroller ? m_scroller->verticalScrollBar() : nullptr;
    const bool atEnd = m_windowed && bar && bar->maximum() > 0 && bar->value() == bar->maximum();
    Anchor anchor;
    anchor.view = bar ? bar->value() : 0;
    if (atEnd && !m_slots.isEmpty() && m_slots.last()->placed) {
        anchor.slot = m_slots.last();
        anchor.top = anchor.slot->top;
    } else if (!seen.isEmpty()) {
        for (const Slot *slot : std::as_const(m_slots)) {
            if (slot->placed && slot->top + std::max(slot->height, 0) > seen.top()) {
                anchor.slot = slot;
                anchor.top = slot->top;
                break;
            }
        }
    }
    return anchor;
}

void LazyGrid::keepAnchor(const Anchor &anchor)
{
    if (anchor.slot && anchor.slot->top != anchor.top)
        shiftView(anchor.view + anchor.slot->top - anchor.top);
}

} // namespace tarnu
