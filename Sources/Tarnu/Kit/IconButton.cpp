#include "Tarnu/Kit/IconButton.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconStyle.h"
#include "Tarnu/Kit/TipShower.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFocusEvent>
#include <QImage>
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
    const int side = int(std::ceil(m_size));
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    m_hoverFade.setOnStep([this] { update(); });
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
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void IconButton::focusInEvent(QFocusEvent *e)
{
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
    //  └──────┘  background and symbol at opacity() as one layer; the focus ring over them, whole
    QPainter p(this);
    const IconStyle::Look l
        = IconStyle::look(Kit::colors(), m_active, m_hoverFade.value(), isDown(), isEnabled());
    const QRectF r((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    const auto face = [&](QPainter &q, qreal opacity) {
        q.setOpacity(opacity);
        if (l.background.isValid())
            Paint::fillContinuous(q, r, IconStyle::kRadius, l.background);
        Symbols::paint(q, r, m_symbol, symbolSize(), l.symbol, Symbols::Weight::Medium, isRightToLeft());
    };
    if (m_opacity >= 1 || !l.background.isValid()) {
        // One layer, or none below the symbol: drawn straight at the combined opacity.
        if (m_opacity > 0)
            face(p, l.opacity * m_opacity);
    } else if (m_opacity > 0) {
        // The symbol over its background: the two fade together, the background not showing
        // through the symbol.
        const qreal dpr = devicePixelRatioF();
        QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter q(&layer);
            face(q, l.opacity);
        }
        p.setOpacity(m_opacity);
        p.drawImage(QPointF(0, 0), layer);
    }
    if (m_keyboardFocus && hasFocus()) {
        p.setOpacity(l.opacity);
        Paint::strokeInside(p, r, IconStyle::kRadius, 2, Kit::colors().focus());
    }
}

} // namespace tarnu
