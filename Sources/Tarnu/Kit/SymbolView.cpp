/*
 * Paints one named symbol centred in a fixed-size view that mouse events pass through. sizeHint
 * and paintEvent both size the symbol's box from its point size, so the box always sits in the
 * middle of whatever rect the layout grants.
 */
#include "Tarnu/Kit/SymbolView.h"

#include <QPainter>

#include <cmath>

#include "Tarnu/Kit/Environment.h"

namespace tarnu {

SymbolView::SymbolView(const QString &name, Look look, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_pointSize(look.size)
    , m_color(look.color)
    , m_weight(look.weight)
    , m_frameWidth(look.frameWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Kit::follow(this);
}

void SymbolView::setName(const QString &name)
{
    m_name = name;
    update();
}

void SymbolView::setColor(PaletteColor color)
{
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    const qreal side = Symbols::boxSide(m_pointSize);
    // The width is the larger of the box side and frameWidth, and the height is always the box
    // side. For example, a side of 17.3 with frameWidth 24 gives 24 × 18.
    return QSize(int(std::ceil(std::max(side, m_frameWidth))), int(std::ceil(side)));
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal side = Symbols::boxSide(m_pointSize);
    // Because the box is centred, any extra width from frameWidth is split evenly on both sides.
    const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    Symbols::paint(p, box, m_name, m_pointSize, Kit::color(m_color), m_weight, isRightToLeft());
}

} // namespace tarnu
