/*
 * A rounded, raised container whose children go in a vertical layout with no spacing, inset on all
 * sides by the padding; paintEvent fills and then outlines the widget's whole rect with one
 * xl-radius shape.
 */
#include "Tarnu/Kit/Card.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Shapes.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

Card::Card(QWidget *parent)
    : Card(Options {}, parent)
{
}

Card::Card(Options options, QWidget *parent)
    : QWidget(parent)
{
    m_content = new QVBoxLayout(this);
    // Padding is rounded to whole pixels and negatives become zero: 7.5 gives 8 and -4 gives 0.
    const int pad = int(std::lround(std::max<qreal>(0, options.padding)));
    m_content->setContentsMargins(pad, pad, pad, pad);
    m_content->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Kit::follow(this);
}

void Card::addWidget(QWidget *w)
{
    m_content->addWidget(w);
}

void Card::paintEvent(QPaintEvent *)
{
    //  ╭──────────────╮  raised, radius 16, continuous corners
    //  │   content    │  1-pt line stroked inside the same shape
    //  ╰──────────────╯
    QPainter p(this);
    const QRectF r = rect();
    // The fill is painted before the stroke so that the line lies over it.
    Paint::fillContinuous(p, r, Tokens::Radius::xl, Kit::color(&ColorScheme::raised));
    Paint::strokeInside(p, r, Tokens::Radius::xl, 1, Kit::color(&ColorScheme::line));
}

} // namespace tarnu
