// The grid's places and motion: where every card goes, the glide of a card moving to a new place
// and the arrival of a new one.
#include "Tarnu/Kit/LazyGridSlot.h"

#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Paint/Direction.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnu {

LazyGrid::ArrivalEffect::ArrivalEffect(QWidget *row)
    : QGraphicsEffect(row)
    , m_from(Motion::reduceMotion() ? 1.0 : kArrivalScale)
{
    m_progress.setTolerance(0.005);
    m_progress.setOnStep([this] { update(); });
    m_progress.setOnFinished([this] {
        QTimer::singleShot(0, this, [this] {
            if (auto *w = qobject_cast<QWidget *>(parent()); w && w->graphicsEffect() == this)
                w->setGraphicsEffect(nullptr);
        });
    });
    m_progress.animate(1);
}

void LazyGrid::ArrivalEffect::draw(QPainter *painter)
{
    const Now a = now();
    if (a.opacity >= 1 && a.scale == 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPointF anchor(box.center().x(), box.top());
    painter->save();
    painter->setOpacity(painter->opacity() * a.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(anchor);
    painter->scale(a.scale, a.scale);
    painter->translate(-anchor);
    painter->drawPixmap(offset, picture);
    painter->restore();
}

int LazyGrid::place(Animate animate)
{
    const bool animated = animate == Animate::Yes;
    if (m_width <= 0)
        return 0;
    // What moves within a screen of the part of the grid on screen is seen to move.
    const QRect bounds = m_windowed ? QRect(0, 0, m_width, std::numeric_limits<int>::max() / 2) : rect();
    const QRect seen = animated ? visiblePart() & bounds : QRect();
    const QRect view = seen.isEmpty() ? QRect() : seen.adjusted(0, -seen.height(), 0, seen.height());
    int y = 0;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        Slot *slot = m_slots[i];
        const int h = slot->height;
        const bool lineEnds = slot->column == m_columns - 1 || i == m_slots.size() - 1;
        if (!slot->row) {
            slot->top = y;
            slot->placed = true;
            if (lineEnds)
                y += h + kSpacing;
            continue;
        }
        if (!slot->placed || (slot->row && slot->row->isHidden())) {
            const bool fresh = !slot->placed;
            slot->placed = true;
            slot->top = y;
            slot->place->jump(y);
            if (fresh && animated && view.intersects(QRect(0, y, m_width, h)))
                arrive(*slot);
        } else if (slot->top != y) {
            const int from = qRound(slot->place->value());
            slot->top = y;
            // Only what can be seen glides; a card far off screen just takes its place. A card
            // already gliding keeps its speed towards the new place.
            const bool shown
                = view.intersects(QRect(0, from, m_width, h)) || view.intersects(QRect(0, y, m_width, h));
            if ((animated && shown) || slot->place->running())
                slot->place->animate(y);
            else
                slot->place->jump(y);
        }
        applyGeometry(*slot);
        if (slot->row->isHidden())
            slot->row->show();
        if (lineEnds)
            y += h + kSpacing;
    }
    return m_slots.isEmpty() ? 0 : y - kSpacing;
}

void LazyGrid::applyGeometry(Slot &slot)
{
    if (!slot.row || slot.height < 0)
        return;
    // Cells share the width equally, mirrored right to left; a card reaches `outset` beyond its
    // cell on every side.
    const qreal cell = std::max<qreal>(0, (m_width - kSpacing * (m_columns - 1)) / qreal(m_columns));
    const qreal x0 = slot.column * (cell + kSpacing);
    const int left = int(std::round(x0));
    const int right = int(std::round(x0 + cell));
    int top = qRound(slot.place->value()) - m_offset;
    // A windowed grid keeps every card within a few screens of its widget: one far from the view
    // (kept for the keyboard or an open reply) waits just out of sight, not at its far place.
    if (m_windowed)
        top = std::clamp(top, -kParked - slot.height, kParked);
    QRect r(left, top, right - left, slot.height);
    r = Paint::mirrored(QRectF(r), m_width, isRightToLeft()).toRect();
    const int out = outset(slot.row);
    r.adjust(-out, -out, out, out);
    if (slot.row->geometry() != r)
        slot.row->setGeometry(r);
}

void LazyGrid::arrive(Slot &slot)
{
    auto *effect = new ArrivalEffect(slot.row);
    slot.row->setGraphicsEffect(effect);
    slot.arriving = effect;
}

} // namespace tarnu
