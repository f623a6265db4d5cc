#include "Tarnu/Kit/Hairline.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Direction.h"

#include <QPainter>

namespace tarnu {

Hairline::Hairline(qreal inset, QWidget *parent, PaletteColor color)
    : QWidget(parent)
    , m_inset(std::max<qreal>(0, inset))
    , m_color(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Kit::follow(this);
}

void Hairline::setInset(qreal inset)
{
    m_inset = std::max<qreal>(0, inset);
    update();
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF line(m_inset, 0, std::max<qreal>(0, width() - m_inset), 1);
    p.fillRect(Paint::mirrored(line, width(), isRightToLeft()), Kit::color(m_color));
}

} // namespace tarnu
