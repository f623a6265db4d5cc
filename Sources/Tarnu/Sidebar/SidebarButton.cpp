/*
 * A button base for the sidebar's rows: it fades a hover tint in and out, shows a focus ring only
 * when Tab or Backtab brought the keyboard, and clicks on a plain Return or Enter. Enter and leave
 * events set the hover state, which drives m_hoverFade, and each fade step repaints. paintStates
 * draws the tint and the ring into the box it is given.
 */
#include "Tarnu/Sidebar/SidebarButton.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace tarnu {

SidebarButton::SidebarButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each fade step repaints, so paintStates reads m_hoverFade's value as it moves.
    m_hoverFade.setOnStep([this] { update(); });
}

void SidebarButton::setHover(bool hover)
{
    // A repeated enter or leave with the same state does not restart the fade.
    if (hover == m_hover)
        return;
    m_hover = hover;
    m_hoverFade.animate(hover ? 1 : 0, Tokens::Duration::instant, Ease::Out);
    update();
}

void SidebarButton::enterEvent(QEnterEvent *e)
{
    setHover(true);
    QAbstractButton::enterEvent(e);
}

void SidebarButton::leaveEvent(QEvent *e)
{
    setHover(false);
    QAbstractButton::leaveEvent(e);
}

void SidebarButton::focusInEvent(QFocusEvent *e)
{
    // A click focuses the button too, but only Tab and Backtab show the ring.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(e);
}

void SidebarButton::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(e);
}

void SidebarButton::keyPressEvent(QKeyEvent *e)
{
    // Return or Enter with any modifier falls through to QAbstractButton.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void SidebarButton::paintStates(QPainter &p, const QRectF &box, qreal radius, qreal hoverScale) const
{
    const Colors &c = Kit::colors();
    // The fade runs between 0 and 1, so at the halfway point a hoverScale of 0.5 paints the tint
    // at 0.25 opacity.
    const qreal hover = m_hoverFade.value() * hoverScale;
    if (hover > 0)
        Paint::fillContinuous(p, box, radius, Paint::withOpacity(c.hover(), hover));
    // No pressed look: a row answers a click by becoming selected.
    if (m_keyboardFocus && hasFocus())
        Paint::strokeInside(p, box, radius, 2, c.focus());
}

} // namespace tarnu
