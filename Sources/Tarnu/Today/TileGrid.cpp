#include "Tarnu/Today/TileGrid.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shadow.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TodayModel.h"

namespace tarnu {

namespace {

int outsetOf(const QWidget *item)
{
    return qobject_cast<const SpaceTile *>(item) ? SpaceTile::kOutset : 0;
}

int heightOf(const QWidget *item, int cellWidth)
{
    const int outset = outsetOf(item);
    const int h = item->hasHeightForWidth() ? item->heightForWidth(cellWidth + 2 * outset)
                                            : item->sizeHint().height();
    return std::max(h, item->minimumHeight()) - 2 * outset;
}

} // namespace

TileGrid::TileGrid(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Kit::follow(this);
}

void TileGrid::setItems(const QList<QWidget *> &items)
{
    if (items == m_items)
        return;
    const QSet<QWidget *> staying(items.begin(), items.end());
    for (QWidget *child : std::as_const(m_items)) {
        if (!staying.contains(child))
            child->hide();
    }
    m_items = items;
    m_heights.clear();
    for (QWidget *item : std::as_const(m_items)) {
        if (item->parentWidget() != this)
            item->setParent(this);
    }
    relayout();
    for (QWidget *item : std::as_const(m_items))
        item->show();
    updateGeometry();
}

void TileGrid::invalidateHeights()
{
    // Items keep their own heights: only one whose content changed measures again. Items that
    // move repaint themselves; the layouts above hear of it only when the grid's height changed.
    const int before = m_heights.value(width(), -1);
    m_heights.clear();
    place(width(), true);
    if (heightForWidth(width()) != before)
        updateGeometry();
}

int TileGrid::columns() const
{
    return Today::columnCount(width());
}

void TileGrid::liftChanged(QWidget *tile)
{
    if (!m_lifting.contains(tile))
        m_lifting.append(tile);
    // The shadow reaches 12 points around the card and 4 further down.
    update(tile->geometry().adjusted(-20, -20, 20, 28));
}

int TileGrid::place(int width, bool apply) const
{
    if (m_items.isEmpty())
        return 0;
    const int n = Today::columnCount(width);
    const qreal cell = std::max<qreal>(0, (width - Today::kSpacing * (n - 1)) / qreal(n));
    const bool rtl = isRightToLeft();
    int y = 0;
    for (int start = 0; start < m_items.size(); start += n) {
        const int end = std::min<int>(start + n, int(m_items.size()));
        int rowHeight = 0;
        for (int i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, heightOf(m_items.at(i), int(cell)));
        if (apply) {
            for (int i = start; i < end; ++i) {
                QWidget *item = m_items.at(i);
                const int outset = outsetOf(item);
                const qreal x0 = (i - start) * (cell + Today::kSpacing);
                const int left = int(std::round(x0));
                const int right = int(std::round(x0 + cell));
                QRect r(left, y, right - left, rowHeight);
                r = Paint::mirrored(QRectF(r), width, rtl).toRect();
                r.adjust(-outset, -outset, outset, outset);
                if (item->geometry() != r)
                    item->setGeometry(r);
            }
        }
        y += rowHeight;
        if (end < m_items.size())
            y += Today::kSpacing;
    }
    return y;
}

void TileGrid::relayout()
{
    place(width(), true);
    update();
}

int TileGrid::heightForWidth(int width) const
{
    auto found = m_heights.constFind(width);
    if (found != m_heights.constEnd())
        return *found;
    const int height = place(width, false);
    m_heights.insert(width, height);
    return height;
}

QSize TileGrid::sizeHint() const
{
    return {Today::kMinColumn, heightForWidth(std::max(width(), Today::kMinColumn))};
}

void TileGrid::resizeEvent(QResizeEvent *)
{
    relayout();
}

void TileGrid::paintEvent(QPaintEvent *)
{
    // Under each lifted tile: a `shadow` at 0.1 × the lift, radius 12, 4 points down.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (auto it = m_lifting.begin(); it != m_lifting.end();) {
        auto *tile = qobject_cast<SpaceTile *>(it->data());
        if (!tile || tile->parentWidget() != this || !tile->isVisible() || tile->lift() <= 0) {
            it = m_lifting.erase(it);
            continue;
        }
        QRectF card = tile->cardRect().translated(tile->pos());
        const qreal scale = 1 + (SpaceTile::kLiftScale - 1) * tile->lift();
        const QPointF centre = card.center();
        card = QRectF(centre.x() - card.width() * scale / 2, centre.y() - card.height() * scale / 2,
            card.width() * scale, card.height() * scale);
        // One cached shadow at full strength, faded with the lift.
        QColor shade = Kit::color(&ColorScheme::shadow);
        shade.setAlphaF(0.1);
        p.setOpacity(tile->lift());
        Paint::drawShadow(p, card, Paint::ShadowSpec {shade, 12, QPointF(0, 4), SpaceTile::kRadius, true});
        ++it;
    }
}

} // namespace tarnu
