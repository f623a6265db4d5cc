/*
 * Draws a capsule push button whose colours come from its kind. A press animation runs between 0
 * and 1, and each paint turns its current value into opacity and scale. A focus ring appears only
 * when the keyboard arrived by Tab or Backtab. Width comes from the label and optional symbol,
 * laid out left to right and mirrored as a whole in right-to-left layouts.
 */
#include "Tarnu/Kit/TarnuButton.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace tarnu {

namespace {

} // namespace

TarnuButton::Look TarnuButton::look(Kind kind)
{
    switch (kind) {
    case Kind::primary:
        return {&ColorScheme::interactiveAccent, &ColorScheme::onAccent};
    case Kind::soft:
        return {&ColorScheme::fill, &ColorScheme::ink};
    case Kind::quiet:
        // A null background means paintEvent draws no fill and uses the plain ring.
        return {nullptr, &ColorScheme::ink2};
    case Kind::danger:
        return {&ColorScheme::dangerSoft, &ColorScheme::dangerInk};
    case Kind::outcome:
        return {&ColorScheme::outcome, &ColorScheme::onStrong};
    }
    // Reached only for a value outside the listed kinds.
    return {&ColorScheme::fill, &ColorScheme::ink};
}

// Press is clamped to 0–1: fully pressed gives 0.75 and half pressed 0.875. A disabled button is
// always 0.45, whatever the press.
qreal TarnuButton::opacity(bool enabled, qreal pressed)
{
    if (!enabled)
        return 0.45;
    return 1 - 0.25 * std::clamp<qreal>(pressed, 0, 1);
}

// Fully pressed gives 0.97; values past 1 are clamped and shrink no further.
qreal TarnuButton::scale(qreal pressed)
{
    return 1 - 0.03 * std::clamp<qreal>(pressed, 0, 1);
}

TarnuButton::TarnuButton(const QString &text, Kind kind, Size size, QWidget *parent)
    : TarnuButton(text, QString(), kind, size, parent)
{
}

TarnuButton::TarnuButton(const QString &text, const QString &symbol, Kind kind, Size size, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_compact(size == Size::compact)
    , m_symbol(symbol)
{
    setText(text);
    setAccessibleName(text);
    // Only Tab gives this button the keyboard; a click does not take focus.
    setFocusPolicy(Qt::TabFocus);
    KeyboardFocus::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The height is fixed here, and with the fixed policy the width follows sizeHint.
    setFixedHeight(buttonHeight());
    setAttribute(Qt::WA_TranslucentBackground);
    // Each animation step repaints, because paintEvent reads the press progress on every frame.
    m_press.setOnStep([this] { update(); });
    // Both signals lead to pressChanged, which reads isDown to choose whether to animate towards 1
    // or 0.
    connect(this, &QAbstractButton::pressed, this, &TarnuButton::pressChanged);
    connect(this, &QAbstractButton::released, this, &TarnuButton::pressChanged);
    Kit::follow(this);
}

void TarnuButton::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void TarnuButton::setCompact(bool compact)
{
    m_compact = compact;
    // The height was fixed in the constructor, so it is fixed again for the new size.
    setFixedHeight(buttonHeight());
    updateGeometry();
    update();
}

void TarnuButton::setSymbolStyle(Symbols::Weight weight, qreal gap)
{
    m_symbolWeight = weight;
    m_symbolGap = gap;
    updateGeometry();
    update();
}

void TarnuButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void TarnuButton::pressChanged()
{
    // The press animates whatever the reduce-motion setting.
    m_press.animate(isDown() ? 1 : 0, Tokens::Duration::instant, Ease::Out, Reduce::Always);
}

qreal TarnuButton::labelWidth() const
{
    const QFontMetricsF fm = tarnu::metrics(labelStyle());
    // The gap is added only when both text and symbol are present. A 40-wide text with a 14 side
    // and a 6 gap gives 60; the symbol alone gives 14.
    qreal w = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        w += Symbols::boxSide(labelSize()) + (text().isEmpty() ? 0 : m_symbolGap);
    return w;
}

QSize TarnuButton::sizeHint() const
{
    // The width is never less than the height, so a symbol-only button is at least square.
    const int w = int(std::ceil(labelWidth())) + 2 * padding();
    return {std::max(w, buttonHeight()), buttonHeight()};
}

bool TarnuButton::hitButton(const QPoint &pos) const
{
    // Hits are tested against the capsule at pixel centres, so clicks in the corners outside the
    // round ends are ignored.
    return Paint::capsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void TarnuButton::keyPressEvent(QKeyEvent *e)
{
    // Return or Enter with any modifier falls through to the base handling.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void TarnuButton::focusInEvent(QFocusEvent *e)
{
    // A click or a programmatic focus, such as OtherFocusReason, leaves the ring hidden.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void TarnuButton::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(e);
}

void TarnuButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        // A button disabled mid-press drops straight back to its resting size and opacity.
        m_press.jump(0);
        update();
    }
    QAbstractButton::changeEvent(e);
}

void TarnuButton::paintEvent(QPaintEvent *)
{
    //  ( [symbol] label )   capsule in the kind's background, label in its foreground;
    //  pressed: × 0.97 about the centre at 0.75 opacity; disabled: 0.45 opacity
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal press = pressProgress();
    p.setOpacity(opacity(isEnabled(), press));
    const QPointF c = QRectF(rect()).center();
    const qreal s = scale(press);
    // Scaling about the centre keeps a pressed button shrinking in place instead of towards its
    // top-left corner.
    p.translate(c);
    p.scale(s, s);
    p.translate(-c);

    const QRectF r = rect();
    const Look l = look(m_kind);
    if (l.background) {
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::color(l.background));
        p.drawPath(Paint::capsule(r));
    }
    if (m_keyboardFocus && hasFocus()) {
        const Colors &colors = Kit::colors();
        if (l.background) {
            // On a filled button the focus colour would melt into the fill: the ring lies on the
            // canvas colour and a gap of it parts the ring from the fill.
            const QColor ground = colors.block(&ColorScheme::canvas);
            // The wider stroke in the canvas colour goes first, then the ring is painted over its
            // outer part, leaving a kRingGap band of canvas against the fill.
            Paint::strokeInside(p, r, r.height() / 2, kRingWidth + kRingGap, ground);
            Paint::strokeInside(p, r, r.height() / 2, kRingWidth, colors.focus());
        } else {
            Paint::strokeInside(p, r, r.height() / 2, kRingWidth, colors.focus());
        }
    }

    const QColor fg = Kit::color(l.foreground);
    const QFont font = tarnu::font(labelStyle());
    const qreal w = labelWidth();
    // Laid out left to right, then mirrored as a whole in right-to-left: symbol on the leading side.
    qreal x = c.x() - w / 2;
    const bool rtl = isRightToLeft();
    if (!m_symbol.isEmpty()) {
        const qreal side = Symbols::boxSide(labelSize());
        QRectF box(x, c.y() - side / 2, side, side);
        // Mirrored about the centre: the new left is 2c − right. With c = 50, a box spanning 30–44
        // moves to 56–70.
        if (rtl)
            box.moveLeft(2 * c.x() - box.right());
        Symbols::paint(p, box, m_symbol, labelSize(), fg, m_symbolWeight, rtl);
        x += side + (text().isEmpty() ? 0 : m_symbolGap);
    }
    if (!text().isEmpty()) {
        // The box runs from after the symbol to the right end of the label span, so the centred
        // text fills exactly what labelWidth measured.
        QRectF textBox(x, r.top(), c.x() + w / 2 - x, r.height());
        if (rtl)
            textBox.moveLeft(2 * c.x() - textBox.right());
        p.setFont(font);
        p.setPen(fg);
        p.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

} // namespace tarnu
