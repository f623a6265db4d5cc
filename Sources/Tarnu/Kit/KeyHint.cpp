/*
 * Draws a shortcut label as one unwrapped line laid out left to right, with its text from
 * Shortcuts::hint. That same text is the accessible name and the measure for sizeHint, so setKeys
 * refreshes all three.
 */
#include "Tarnu/Kit/KeyHint.h"

#include "Tarnu/Base/Shortcuts.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tarnu {

KeyHint::KeyHint(const QString &keys, Backdrop backdrop, QWidget *parent)
    : QWidget(parent)
    , m_keys(keys)
    , m_onDark(backdrop == Backdrop::dark)
{
    // Set explicitly, so it is not inherited from a right-to-left parent.
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(shownText());
    Kit::follow(this);
}

void KeyHint::setKeys(const QString &keys)
{
    m_keys = keys;
    setAccessibleName(shownText());
    updateGeometry();
    update();
}

QString KeyHint::shownText() const
{
    return Shortcuts::hint(m_keys);
}

QColor KeyHint::textColor() const
{
    // On the dark tooltip backdrop the tooltip ink is dimmed to 60 %; on surfaces the keyHint ink
    // is used at full strength.
    if (m_onDark)
        return Paint::withOpacity(Kit::color(Style::tooltip.ink), 0.6);
    return Kit::color(Style::keyHint.ink);
}

QFont KeyHint::textFont() const
{
    return tarnu::font(Style::keyHint);
}

QSize KeyHint::sizeHint() const
{
    const QFontMetricsF fm = tarnu::metrics(Style::keyHint);
    // The fractional metrics are rounded up, so an advance of 37.2 gives 38 pixels and the text is
    // never clipped.
    return {int(std::ceil(fm.horizontalAdvance(shownText()))), int(std::ceil(fm.height()))};
}

void KeyHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(textFont());
    p.setPen(textColor());
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    // The option's text direction is fixed too, so the order of the keys does not depend on the
    // characters they contain.
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(QRectF(rect()), shownText(), option);
}

} // namespace tarnu
