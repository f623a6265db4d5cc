/*
 * Draws the three round window buttons and keeps them in a fixed room in the window's leading top
 * corner. Each WindowButton paints a circle and a glyph whose colours blend from rest to hover
 * through a tween, and it reads the window's active and maximised state at paint time.
 * WindowButtons owns the three buttons and sends their clicks to a WindowActions, either its own
 * or the current one. It names them from the language copy and places them again when its parent
 * resizes, when it moves to another parent or when the layout direction flips. Being a
 * WindowDragArea, the empty room between the buttons moves the window.
 */
#include "Tarnu/Chrome/WindowButtons.h"

#include "Tarnu/Chrome/TopBarInsets.h"
#include "Tarnu/Chrome/WindowActions.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarnu {

namespace {

// The top bars are 52 points high and the buttons sit on their middle line.
constexpr int kBarHeight = 52;
// Circle centres from the room's leading edge: 15, 35, 55, so the last one ends 3 points before
// the top bar's content begins (66 + 12 points in).
constexpr int kFirstCentre = 15;
// Distance between neighbouring centres. With kSide 20 the hit squares touch: 5 to 25, 25 to 45
// and 45 to 65.
constexpr int kPitch = 20;

} // namespace

WindowButton::WindowButton(Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setFixedSize(kSide, kSide);
    // The window manager's own keys close, minimise and maximise; these are for the pointer.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Each tween step repaints, so the hover blend animates instead of jumping.
    m_hoverFade.setOnStep([this] { update(); });
    Kit::follow(this);
}

void WindowButton::enterEvent(QEnterEvent *e)
{
    m_hover = true;
    // The tween moves h in paintEvent from 0 (rest colours) to 1 (hot colours). m_hover only
    // records the state for hovered().
    m_hoverFade.animate(1, Tokens::Duration::instant, Ease::Out);
    QAbstractButton::enterEvent(e);
}

void WindowButton::leaveEvent(QEvent *e)
{
    m_hover = false;
    m_hoverFade.animate(0, Tokens::Duration::instant, Ease::Out);
    QAbstractButton::leaveEvent(e);
}

void WindowButton::paintEvent(QPaintEvent *)
{
    //   ( × )  ( – )  ( □ )   circles of fillStrong, lineMid under the pointer (danger for close),
    //                         glyphs in inkMuted (onStrong on a hovered close), inkFaint when
    //                         the window is not active
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors &c = Kit::colors();
    // The glyph dims when the window loses activation. WindowButtons::event repaints the buttons
    // on ActivationChange for this.
    const bool active = window()->isActiveWindow();
    const qreal h = m_hoverFade.value();
    // Centred in the 20-point square: (20 − 16) / 2 = 2 points of margin on each side.
    const QRectF circle((width() - kDiameter) / 2, (height() - kDiameter) / 2, kDiameter, kDiameter);

    const QColor rest = c.block(&ColorScheme::fillStrong);
    const QColor hot = m_kind == Kind::close ? c.block(&ColorScheme::danger) : c.block(&ColorScheme::lineMid);
    p.setPen(Qt::NoPen);
    p.setBrush(Paint::mix(rest, hot, h));
    p.drawEllipse(circle);
    // The press colour is painted over the blended fill rather than in place of it.
    if (isDown()) {
        p.setBrush(c.press());
        p.drawEllipse(circle);
    }

    const QColor idleGlyph = c.block(active ? &ColorScheme::inkMuted : &ColorScheme::inkFaint);
    const QColor hotGlyph
        = m_kind == Kind::close ? c.block(&ColorScheme::onStrong) : c.block(&ColorScheme::ink);
    QPen pen(Paint::mix(idleGlyph, hotGlyph, h), 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF m = circle.center();
    const qreal g = 3.2; // half the glyph's extent
    switch (m_kind) {
    case Kind::close:
        p.drawLine(m + QPointF(-g, -g), m + QPointF(g, g));
        p.drawLine(m + QPointF(-g, g), m + QPointF(g, -g));
        break;
    case Kind::minimize:
        p.drawLine(m + QPointF(-g, 0), m + QPointF(g, 0));
        break;
    case Kind::zoom:
        // The glyph follows the window's state at paint time. The front square is 2g − 1.6 = 4.8
        // wide and spans from (−3.2, −1.6) to (1.6, 3.2) around the centre.
        if (window()->isMaximized()) {
            // Restore: two overlapping squares.
            p.drawRect(QRectF(m + QPointF(-g, -g + 1.6), QSizeF(2 * g - 1.6, 2 * g - 1.6)));
            // The back path outlines only the visible part of a second square, from (−1.6, −3.2)
            // to (3.2, 1.6), where it shows above and to the right of the front one.
            QPainterPath back;
            back.moveTo(m + QPointF(-g + 1.6, -g + 1.6));
            back.lineTo(m + QPointF(-g + 1.6, -g));
            back.lineTo(m + QPointF(g, -g));
            back.lineTo(m + QPointF(g, g - 1.6));
            back.lineTo(m + QPointF(g - 1.6, g - 1.6));
            p.drawPath(back);
        } else {
            p.drawRect(QRectF(m - QPointF(g, g), QSizeF(2 * g, 2 * g)));
        }
        break;
    }
}

WindowButtons::WindowButtons(QWidget *parent)
    : WindowDragArea(parent)
{
    setFixedSize(roomSize());
    m_close = new WindowButton(WindowButton::Kind::close, this);
    m_minimize = new WindowButton(WindowButton::Kind::minimize, this);
    m_zoom = new WindowButton(WindowButton::Kind::zoom, this);
    // actions() is read when a click happens, so setActions still takes effect after construction.
    connect(m_close, &QAbstractButton::clicked, this, [this] { actions()->close(window()); });
    connect(m_minimize, &QAbstractButton::clicked, this, [this] { actions()->minimize(window()); });
    connect(m_zoom, &QAbstractButton::clicked, this, [this] { actions()->zoom(window()); });

    // Looks up a key in the current language copy.
    const auto name = [](const char *key) { return Language::shared()->copy()[QString::fromLatin1(key)]; };
    const auto nameButtons = [this, name] {
        m_close->setAccessibleName(name("mac.close"));
        m_minimize->setAccessibleName(name("mac.minimize"));
        m_zoom->setAccessibleName(name("mac.zoom"));
    };
    nameButtons();
    // The names are set again on every copy change, so they follow a language switch.
    connect(Language::shared(), &Language::copyChanged, this, nameButtons);
    // Watching the parent makes its later resizes place the room again.
    watchParent();
    place();
}

void WindowButtons::watchParent()
{
    // The room stays in the leading corner as the window changes size.
    if (m_watched == parentWidget())
        return;
    // The filter leaves the old parent before it goes on the new one, so a former parent's resize
    // never moves this room. QPointer makes m_watched null if the old parent was destroyed, which
    // skips the removal.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = parentWidget();
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool WindowButtons::eventFilter(QObject *watched, QEvent *e)
{
    // Only resizes of the watched parent place the room again. Every event still reaches
    // WindowDragArea's filter.
    if (watched == m_watched && e->type() == QEvent::Resize)
        place();
    return WindowDragArea::eventFilter(watched, e);
}

QSize WindowButtons::roomSize()
{
    return {int(TopBarInsets::kButtonsRoom), kBarHeight};
}

WindowActions *WindowButtons::actions() const
{
    // Our own actions come first. Null falls back to the process-wide current set.
    return m_actions ? m_actions : WindowActions::current();
}

void WindowButtons::place()
{
    const bool rtl = isRightToLeft();
    const int w = width();
    WindowButton *order[] = {m_close, m_minimize, m_zoom};
    for (int i = 0; i < 3; ++i) {
        const int centre = kFirstCentre + i * kPitch;
        // Each box is centred on its centre and lies (52 − 20) / 2 = 16 points down. For example,
        // i = 1 gives centre 35 and a box of 25..45 across and 16..36 down, before Paint::mirrored
        // applies the direction.
        const QRectF box(centre - WindowButton::kSide / 2.0, (kBarHeight - WindowButton::kSide) / 2.0,
            WindowButton::kSide, WindowButton::kSide);
        order[i]->move(Paint::mirrored(box, w, rtl).topLeft().toPoint());
    }
    // The room goes to x 0, or in right-to-left layouts to the parent's width minus the room's
    // width. With a 66-point room in a 1000-point window that is 934.
    if (QWidget *host = parentWidget())
        move(rtl ? host->width() - width() : 0, 0);
}

bool WindowButtons::event(QEvent *e)
{
    switch (e->type()) {
    // On re-parenting, the watch moves to the new parent and the room is placed inside it.
    case QEvent::ParentChange:
        watchParent();
        place();
        break;
    case QEvent::LayoutDirectionChange:
        place();
        break;
    // The buttons repaint so their glyphs switch between inkMuted and inkFaint.
    case QEvent::ActivationChange:
        m_close->update();
        m_minimize->update();
        m_zoom->update();
        break;
    default:
        break;
    }
    return WindowDragArea::event(e);
}

} // namespace tarnu
