/*
 * A TileGrid is a LazyGrid whose column count comes from Today::columnCount and which leaves
 * SpaceTile::kOutset around space tiles. Tiles report each lift step through liftChanged. That
 * records the tile in m_lifting and repaints the area around it. paintEvent then draws a faded
 * shadow under every recorded tile, and drops entries that are gone, hidden, reparented or back at
 * rest.
 */
#include "Tarnu/Today/TileGrid.h"

#include <QPainter>

#include <algorithm>

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Shadow.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TodayModel.h"

namespace tarnu {

TileGrid::TileGrid(QWidget *parent)
    : LazyGrid(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Kit::follow(this);
}

int TileGrid::columns() const
{
    return Today::columnCount(width());
}

int TileGrid::columnCount(int width) const
{
    return Today::columnCount(width);
}

int TileGrid::outset(const QWidget *card) const
{
    // Skeleton tiles and any other widget get no outset.
    return qobject_cast<const SpaceTile *>(card) ? SpaceTile::kOutset : 0;
}

void TileGrid::liftChanged(QWidget *tile)
{
    if (!m_lifting.contains(tile))
        m_lifting.append(tile);
    // The shadow reaches 12 points around the card and 4 further down.
    update(tile->geometry().adjusted(-20, -20, 20, 28));
}

QSize TileGrid::sizeHint() const
{
    // The width is taken as at least one column, so a grid not yet laid out still reports one
    // column's height.
    return {Today::kMinColumn, heightForWidth(std::max(width(), Today::kMinColumn))};
}

void TileGrid::paintEvent(QPaintEvent *)
{
    // Under each lifted tile: a `shadow` at 0.1 × the lift, radius 12, 4 points down.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The list is pruned while drawing; a deleted tile shows up here as a null QPointer.
    for (auto it = m_lifting.begin(); it != m_lifting.end();) {
        auto *tile = qobject_cast<SpaceTile *>(it->data());
        if (!tile || tile->parentWidget() != this || !tile->isVisible() || tile->lift() <= 0) {
            it = m_lifting.erase(it);
            continue;
        }
        QRectF card = tile->cardRect().translated(tile->pos());
        // This is the same scaling about the centre that the tile paints, so the shadow matches
        // the grown card.
        const qreal scale = 1 + (SpaceTile::kLiftScale - 1) * tile->lift();
        const QPointF centre = card.center();
        card = QRectF(centre.x() - card.width() * scale / 2, centre.y() - card.height() * scale / 2,
            card.width() * scale, card.height() * scale);
        // One cached shadow at full strength, faded with the lift.
        QColor shade = Kit::color(&ColorScheme::shadow);
        shade.setAlphaF(0.1);
        // The painter's opacity is the lift itself, so a tile at lift 0.5 casts half the shadow.
        p.setOpacity(tile->lift());
        Paint::drawShadow(p, card, Paint::ShadowSpec {shade, 12, QPointF(0, 4), Tokens::Radius::xl, true});
        ++it;
    }
}

} // namespace tarnu
