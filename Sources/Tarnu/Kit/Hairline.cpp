/*
 * Paints a one-pixel rule, fixed in height and stretching across its row, that starts m_inset from
 * the leading edge; a negative inset counts as zero, and Kit::follow repaints it when the palette,
 * language or direction changes.
 */
#include "Tarnu/Kit/Hairline.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Direction.h"

#include <QPainter>

namespace tarnu {

Hairline::Hairline(QWidget *parent)
    : Hairline(Options {}, parent)
{
}

Hairline::Hairline(Options options, QWidget *parent)
    : QWidget(parent)
    , m_inset(std::max<qreal>(0, options.inset))
    , m_color(options.color)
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
    // With width 100 and inset 16 the rule spans x 16 to 100. An inset wider than the widget
    // leaves zero width. The rect is handed to Paint::mirrored with the widget's direction so the
    // inset sits on the leading side.
    const QRectF line(m_inset, 0, std::max<qreal>(0, width() - m_inset), 1);
    p.fillRect(Paint::mirrored(line, width(), isRightToLeft()), Kit::color(m_color));
}

} // namespace tarnu
