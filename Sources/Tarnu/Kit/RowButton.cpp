/*
 * Makes a whole row act as one button whose size comes from the layout set on it. Every child
 * widget added is made transparent to the mouse, so the button itself gets every click. Hover
 * fades through a Tween that repaints on each step, a press shows a solid overlay, and a focus
 * ring appears only when the keyboard brought focus by Tab. QuietRow only passes its radius
 * through.
 */
#include "Tarnu/Kit/RowButton.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Shapes.h"

#include <QChildEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

namespace tarnu {

RowButton::RowButton(QWidget *parent)
    : RowButton(0, parent)
{
}

RowButton::RowButton(qreal radius, QWidget *parent)
    : QAbstractButton(parent)
    , m_radius(std::max<qreal>(0, radius))
{
    setAttribute(Qt::WA_Hover);
    // Tab focus only: clicking the row does not take the keyboard.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_hoverFade.setOnStep([this] { update(); });
    Kit::follow(this);
}

QuietRow::QuietRow(qreal radius, QWidget *parent)
    : RowButton(radius, parent)
{
}

void RowButton::setRadius(qreal radius)
{
    m_radius = std::max<qreal>(0, radius);
    update();
}

QSize RowButton::sizeHint() const
{
    // With no layout the row asks for no space at all.
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize RowButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void RowButton::childEvent(QChildEvent *e)
{
    // The row's own widgets are its label: the whole rectangle is the one target of the pointer.
    if (e->added() && e->child()->isWidgetType())
        static_cast<QWidget *>(e->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QAbstractButton::childEvent(e);
}

void RowButton::setHover(bool hover)
{
    // Repeated enter or leave events do not restart the fade.
    if (hover == m_hover)
        return;
    m_hover = hover;
    m_hoverFade.animate(hover ? 1 : 0, Tokens::Duration::instant, Ease::Out);
}

void RowButton::enterEvent(QEnterEvent *e)
{
    setHover(true);
    QAbstractButton::enterEvent(e);
}

void RowButton::leaveEvent(QEvent *e)
{
    setHover(false);
    QAbstractButton::leaveEvent(e);
}

void RowButton::keyPressEvent(QKeyEvent *e)
{
    // Only bare Return or Enter clicks; Shift+Return and the like go to the base handler.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // A disabled row still consumes the key, it just does not click.
        if (isEnabled())
            animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void RowButton::focusInEvent(QFocusEvent *e)
{
    // Focus from a click or from code sets no ring, only Tab and Backtab do.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(e);
}

void RowButton::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(e);
}

void RowButton::paintEvent(QPaintEvent *)
{
    //  ┌─────────────── row ───────────────┐  press overlay while pressed, else the hover
    //  └───────────────────────────────────┘  overlay faded in while hovered (radius 0 or given)
    QPainter p(this);
    const Colors &c = Kit::colors();
    QColor bg;
    // A pressed row shows the press colour whatever the hover fade is at.
    if (isDown())
        bg = c.press();
    else if (m_hoverFade.value() > 0)
        bg = Paint::withOpacity(c.hover(), m_hoverFade.value());
    const QRectF r = rect();
    if (bg.isValid()) {
        // With radius 0 the overlay is a plain rectangle reaching the edges.
        if (m_radius > 0)
            Paint::fillContinuous(p, r, m_radius, bg);
        else
            p.fillRect(r, bg);
    }
    // The ring needs both flags, so a stale m_keyboardFocus after focus leaves draws nothing.
    if (m_keyboardFocus && hasFocus())
        Paint::strokeInside(p, r, m_radius, 2, c.focus());
}

} // namespace tarnu
