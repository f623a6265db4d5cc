/*
 * A fixed-size button in the top bar that opens the command palette through the router when
 * clicked, when Space reaches the base button, or on a bare Return or Enter. A hover tween mixes
 * both the fill and the ink colours, and only keyboard focus draws a ring. A key-hint child sits
 * at the trailing inset and is placed again on resize, on a layout direction change and on each
 * Kit::follow callback. The painted label is elided to the room the symbol and hint leave.
 */
#include "Tarnu/Shell/SearchPill.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace tarnu {

SearchPill::SearchPill(QWidget *parent, Required<Router> router, Required<Prefs> prefs)
    : QAbstractButton(parent)
    , m_router(router)
    , m_prefs(prefs)
{
    setObjectName(QStringLiteral("searchPill"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::ArrowCursor);
    // A Tab stop, so the keyboard and screen readers reach the palette from the top bar too; a
    // click does not take the focus from a field.
    setFocusPolicy(Qt::TabFocus);
    m_hint = new KeyHint(QStringLiteral("⌘K"), KeyHint::Backdrop::surface, this);
    // Presses on the hint pass through to the pill, so they still count as its click.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every tween step repaints, so the colours change while the fade runs.
    m_hoverFade.setOnStep([this] { update(); });
    // Setting the palette modal is all it takes; the modal host builds and shows the palette
    // sheet.
    connect(this, &QAbstractButton::clicked, this, [this] { m_router->setModal(Modal::palette()); });
    // The paint reads the copy directly, so the label needs a repaint, not only a new accessible
    // name.
    connect(m_prefs, &Prefs::copyChanged, this, [this] {
        setAccessibleName(m_prefs->copy()[u"t.shell.search"]);
        update();
    });
    setAccessibleName(m_prefs->copy()[u"t.shell.search"]);
    Kit::follow(this, [this] {
        placeHint();
        update();
    });
    // The hint is created after setFixedSize, so it is placed once here as well.
    placeHint();
}

// Tween value 0 gives fill, 1 gives fillStrong, and values in between give a mix of the two.
QColor SearchPill::backgroundColor() const
{
    return Paint::mix(
        Kit::color(&ColorScheme::fill), Kit::color(&ColorScheme::fillStrong), m_hoverFade.value());
}

QColor SearchPill::foregroundColor() const
{
    return Paint::mix(
        Kit::color(&ColorScheme::inkMuted), Kit::color(&ColorScheme::ink2), m_hoverFade.value());
}

void SearchPill::setHover(bool hover)
{
    // Repeated enter or leave events do not restart a fade already heading the same way.
    if (m_hover == hover)
        return;
    m_hover = hover;
    m_hoverFade.animate(hover ? 1 : 0, Tokens::Duration::instant, Ease::Out, Reduce::Always);
}

void SearchPill::enterEvent(QEnterEvent *e)
{
    setHover(true);
    QAbstractButton::enterEvent(e);
}

void SearchPill::leaveEvent(QEvent *e)
{
    setHover(false);
    QAbstractButton::leaveEvent(e);
}

void SearchPill::focusInEvent(QFocusEvent *e)
{
    // Only Tab and Backtab show the ring.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    // Repaints so the focus ring appears or disappears.
    update();
    QAbstractButton::focusInEvent(e);
}

void SearchPill::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(e);
}

void SearchPill::keyPressEvent(QKeyEvent *e)
{
    // Only a bare Return or Enter opens the palette: animateClick ends in clicked. Shift+Return
    // and other chords go to the base handling.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void SearchPill::resizeEvent(QResizeEvent *e)
{
    QAbstractButton::resizeEvent(e);
    placeHint();
}

void SearchPill::changeEvent(QEvent *e)
{
    // In right-to-left layout the hint moves to the opposite edge.
    if (e->type() == QEvent::LayoutDirectionChange)
        placeHint();
    QAbstractButton::changeEvent(e);
}

void SearchPill::placeHint()
{
    const QSize hint = m_hint->sizeHint();
    // Centred vertically: a 20-high hint in a 32-high pill sits at y 6.
    const int y = (height() - hint.height()) / 2;
    // The trailing edge: inset from the right in left-to-right layout, at kInset from the left in
    // right-to-left layout.
    const int x = isRightToLeft() ? int(kInset) : width() - int(kInset) - hint.width();
    m_hint->setGeometry(x, y, hint.width(), hint.height());
}

void SearchPill::paintEvent(QPaintEvent *)
{
    //  ╭────────────────────────────────────────╮
    //  │ ⌕ Search                        ⌘K     │  fill → fillStrong on hover, radius 8
    //  ╰────────────────────────────────────────╯  symbol and text inkMuted → ink2
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Paint::fillContinuous(p, rect(), kRadius, backgroundColor());
    // The ring needs both keyboard-given focus and focus still held.
    if (m_keyboardFocus && hasFocus())
        Paint::strokeInside(p, rect(), kRadius, 2, Kit::colors().focus());

    const QColor ink = foregroundColor();
    const bool rtl = isRightToLeft();
    const qreal side = Symbols::boxSide(kSymbolSize);
    // The symbol takes the leading edge, mirrored along with the text.
    const qreal symbolX = rtl ? width() - kInset - side : kInset;
    Symbols::paint(p, QRectF(symbolX, (height() - side) / 2, side, side), QStringLiteral("magnifyingglass"),
        kSymbolSize, ink, Symbols::Weight::Medium, rtl);

    // The text gets what the symbol, the spacer of at least 16 and the hint leave.
    const qreal textStart = kInset + side + kSpacing;
    // Example: width 300, inset 12, symbol box 16 and spacing 8 give textStart 36; with a 28-wide
    // hint, room is 300 − 36 − 16 − 28 − 12 = 208.
    const qreal room = width() - textStart - 16 - m_hint->width() - kInset;
    // A negative room is clamped to 0, which elides the label away.
    const QString text
        = tarnu::metrics(Style::searchPill)
              .elidedText(m_prefs->copy()[u"t.shell.search"], Qt::ElideRight, std::max<qreal>(0, room));
    p.setFont(tarnu::font(Style::searchPill));
    p.setPen(ink);
    // In right-to-left layout the box is mirrored, so its right edge lies at width − textStart.
    const QRectF box
        = rtl ? QRectF(width() - textStart - room, 0, room, height()) : QRectF(textStart, 0, room, height());
    // Leading alignment keeps the text against the symbol side in both directions.
    p.drawText(box, int(Qt::AlignVCenter) | Paint::leadingAlignment(rtl), text);
}

} // namespace tarnu
