/*
 * Implements a whole-row button whose look comes from the widgets laid out inside it. It sizes
 * itself by its layout, makes every child widget ignore the mouse so clicks reach the button,
 * clicks on Return or Enter, and paints nothing but a rounded focus outline while focus arrived by
 * Tab or Backtab.
 */
#include "Tarnu/Lists/ListParts.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "TarnuCore/Tokens.h"

#include <QChildEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace tarnu::lists {

PlainRowButton::PlainRowButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // Focus by Tab only, so a mouse click never focuses the row and never shows the outline.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

QSize PlainRowButton::sizeHint() const
{
    // A button with no layout asks for no room at all.
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize PlainRowButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void PlainRowButton::childEvent(QChildEvent *e)
{
    // The label's widgets only show; the click is the button's.
    if (e->added() && e->child()->isWidgetType())
        static_cast<QWidget *>(e->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QAbstractButton::childEvent(e);
}

void PlainRowButton::keyPressEvent(QKeyEvent *e)
{
    // Return and Enter click the row as well; other keys, Space among them, go to the base button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void PlainRowButton::focusInEvent(QFocusEvent *e)
{
    // Focus given by a click, by code or by a window change does not count as keyboard focus.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(e);
}

void PlainRowButton::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(e);
}

void PlainRowButton::paintEvent(QPaintEvent *)
{
    if (!m_keyboardFocus || !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Kit::colors().focus(), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by 1 so the 2-pixel pen stays inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Tokens::Radius::sm, Tokens::Radius::sm);
}

} // namespace tarnu::lists
