/*
 * Paints one symbol from the icon set in a fixed square sized from its point size. Mouse events
 * pass through the mark, and assistive tools skip it. setSymbol repaints only when the name or
 * colour actually changes.
 */
#include "Tarnu/Blocks/BodyMark.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"

#include <QPainter>

#include <cmath>

namespace tarnu {

BodyMark::BodyMark(const QString &name, Look look, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(look.size)
    , m_color(look.color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A mark beside a text, whose meaning readers get from the row's state.
    Accessible::setDecorative(this);
    // Rounded up so the symbol is never clipped; for example, a box side of 17.3 gives an 18-pixel
    // square.
    const int side = int(std::ceil(Symbols::boxSide(m_size)));
    setFixedSize(side, side);
    Kit::follow(this);
}

void BodyMark::setSymbol(const QString &name, PaletteColor color)
{
    if (name == m_name && color == m_color)
        return;
    m_name = name;
    m_color = color;
    update();
}

QSize BodyMark::sizeHint() const
{
    const int side = int(std::ceil(Symbols::boxSide(m_size)));
    return {side, side};
}

void BodyMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The last argument mirrors the symbol in right-to-left layouts.
    Symbols::paint(p, rect(), m_name, m_size, Kit::color(m_color), Symbols::Weight::Regular,
        layoutDirection() == Qt::RightToLeft);
}

} // namespace tarnu
