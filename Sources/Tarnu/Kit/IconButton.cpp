/*
 * A square button that paints one symbol over a rounded background, taking its colours and opacity
 * from IconStyle::look. It feeds that call the hover Tween, the pressed, active and enabled
 * states. Entering and leaving animate m_hoverFade, and each step repaints. Help and shortcut go
 * through updateTip on every change, which sets the accessible name, the accessible shortcut and
 * the tooltip together. The focus ring is drawn only when the keyboard arrived by Tab or Backtab.
 */
#include "Tarnu/Kit/IconButton.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconStyle.h"
#include "Tarnu/Kit/TipShower.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarnu {

IconButton::IconButton(const QString &symbol, const std::optional<QString> &help,
    const std::optional<QString> &shortcut, Options options, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_help(help)
    , m_shortcut(shortcut)
    , m_size(std::max<qreal>(0, options.side))
    , m_active(options.active)
{
    // The widget is the side rounded up, so a 31.5 side makes a 32-pixel widget; paintEvent
    // centres the 31.5 square inside it.
    const int side = int(std::ceil(m_size));
    setFixedSize(side, side);
    // Tab only, so a mouse click does not take the keyboard.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    // Every step of the hover fade repaints, so paintEvent always reads the current fade value.
    m_hoverFade.setOnStep([this] { update(); });
    // Without an action nothing is connected here to clicked.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    updateTip();
    Kit::follow(this);
}

QSize IconButton::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void IconButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void IconButton::setHelp(const std::optional<QString> &help)
{
    m_help = help;
    updateTip();
}

void IconButton::setShortcut(const std::optional<QString> &shortcut)
{
    m_shortcut = shortcut;
    updateTip();
}

void IconButton::setActive(bool active)
{
    m_active = active;
    update();
}

void IconButton::setOpacity(qreal opacity)
{
    // Values outside 0 … 1 are pinned to the range, and an unchanged value skips the repaint.
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void IconButton::updateTip()
{
    setAccessibleName(m_help.value_or(QString()));
    Accessible::setShortcut(this, m_shortcut.value_or(QString()));
    // No help text, no tooltip; the shortcut is only ever a hint beside the help.
    tip(this, m_help.value_or(QString()), m_shortcut.value_or(QString()));
}

void IconButton::enterEvent(QEnterEvent *e)
{
    m_hover = true;
    m_hoverFade.animate(1, Tokens::Duration::instant, Ease::Out);
    QAbstractButton::enterEvent(e);
}

void IconButton::leaveEvent(QEvent *e)
{
    m_hover = false;
    m_hoverFade.animate(0, Tokens::Duration::instant, Ease::Out);
    QAbstractButton::leaveEvent(e);
}

void IconButton::keyPressEvent(QKeyEvent *e)
{
    // Only plain Return or Enter clicks the button; with a modifier the key goes to the base
    // class. A disabled button still swallows the plain key.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void IconButton::focusInEvent(QFocusEvent *e)
{
    // A click or a programmatic focus leaves the ring off; only Tab and Backtab turn it on.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(e);
}

void IconButton::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(e);
}

void IconButton::paintEvent(QPaintEvent *)
{
    //  ┌──────┐  radius 7: press / hover / active background
    //  │  ⌕   │  symbol at 0.46 × side, medium weight
    //  └──────┘  both at opacity(); the focus ring over them, whole
    QPainter p(this);
    const IconStyle::Look l
        = IconStyle::look(Kit::colors(), m_active, m_hoverFade.value(), isDown(), isEnabled());
    // A 31.5 square in a 32-pixel widget starts at 0.25 on each axis.
    const QRectF r((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    // The backgrounds are faint washes: drawn each at the opacity, they look as the button drawn
    // whole and then faded.
    p.setOpacity(l.opacity * m_opacity);
    if (l.background.isValid())
        Paint::fillContinuous(p, r, IconStyle::kRadius, l.background);
    Symbols::paint(p, r, m_symbol, symbolSize(), l.symbol, Symbols::Weight::Medium, isRightToLeft());
    // hasFocus is checked as well, so a stale flag never draws a ring. The ring uses l.opacity
    // alone, so at setOpacity(0) it still shows at 1, or at 0.4 when disabled.
    if (m_keyboardFocus && hasFocus()) {
        p.setOpacity(l.opacity);
        Paint::strokeInside(p, r, IconStyle::kRadius, 2, Kit::colors().focus());
    }
}

} // namespace tarnu
