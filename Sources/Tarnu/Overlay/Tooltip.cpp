/*
 * Shows one tooltip label at a time, placed by a hovered widget after a delay. `schedule` cancels
 * any pending timer, records the owner, and picks the short delay when a shown label was hidden
 * less than `kQuickWindow` ago. When the timer fires, `show` checks that the anchor is visible,
 * its window active and no menu open. It then creates the single `TooltipView`, or moves it into
 * the anchor's window, sizes and places it, and fades it in. `hide` acts only for the owner that
 * last scheduled; `dismiss` acts regardless of owner. `hideView` notes when a visible label went
 * away, for the next schedule.
 */
#include "Tarnu/Overlay/Tooltip.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/OverlayClock.h"
#include "Tarnu/Overlay/OverlayText.h"
#include "Tarnu/Overlay/Placement.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace tarnu {

namespace {

constexpr double kHeight = 24;
constexpr double kInset = 9;
constexpr double kGap = 7;

// The kit's controls reach the controller through the tooltip hook.
const bool kShowerSet = [] {
    // Runs during this file's static initialization. The controller itself is only created when
    // the kit first asks for it.
    setTipShower([]() -> TipShower * { return TooltipController::shared(); });
    return true;
}();

} // namespace

// ---- TooltipView ---------------------------------------------------------------------------

TooltipView::TooltipView(QWidget *window)
    : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Never shown itself; it exists only so `OverlayText` can measure and paint its keys.
    m_hint = new KeyHint(QString(), KeyHint::Backdrop::dark, this);
    m_hint->hide();
    // Each tween step repaints, giving the fade.
    m_alpha.setOnStep([this] { update(); });
    connect(Theme::shared(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void TooltipView::setContent(const QString &text, const QString &shortcut)
{
    m_text = text;
    m_shortcut = shortcut;
    setAccessibleName(text);
    update();
}

QSize TooltipView::sizeFor(const QString &text, const QString &shortcut) const
{
    double w = kInset + tarnu::metrics(Style::tooltip).horizontalAdvance(text) + kInset;
    if (!shortcut.isEmpty()) {
        // `setKeys` comes first so the hint is measured with these keys; this works in a const
        // method because only the pointed-to hint changes.
        m_hint->setKeys(shortcut);
        w += kGap + OverlayText::hintSize(*m_hint).width();
    }
    // For text 80 wide: 9 + 80 + 9 = 98; with a hint 30 wide, 98 + 7 + 30 = 135.
    return {int(std::ceil(w)), int(kHeight)};
}

void TooltipView::fadeIn()
{
    // Restarts from 0 on every show, including when a label on screen is replaced in place.
    m_alpha.start(0, 1, TooltipController::kFadeSeconds, Ease::Out);
    update();
}

void TooltipView::paintEvent(QPaintEvent *)
{
    // ╭ tooltip, radius 6, 24 high ──────────────────────╮
    // │ 9 │ text (Zain-Bold 13, onStrong) │ 7 │ keys 60% │ 9 │
    // ╰──────────────────────────────────────────────────╯
    const Colors &c = Theme::shared()->colors();
    const bool rtl = isRightToLeft();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(m_alpha.value(), 0.0, 1.0));
    const QRectF all(rect());
    Paint::fillContinuous(p, all, 6, c.block(&ColorScheme::tooltip));

    const double textW = tarnu::metrics(Style::tooltip).horizontalAdvance(m_text);
    p.setFont(tarnu::font(Style::tooltip));
    p.setPen(c.block(Style::tooltip.ink));
    p.drawText(Paint::mirrored(QRectF(kInset, 0, textW + 1, kHeight), all.width(), rtl),
        int(Qt::AlignVCenter) | Paint::leadingAlignment(rtl) | Qt::TextSingleLine, m_text);
    if (!m_shortcut.isEmpty()) {
        m_hint->setKeys(m_shortcut);
        const QSizeF hint = OverlayText::hintSize(*m_hint);
        // The hint is centred vertically and follows the text after the gap, then mirrored like
        // the text.
        const QRectF r(kInset + textW + kGap, (kHeight - hint.height()) / 2, hint.width(), hint.height());
        OverlayText::paintHint(p, Paint::mirrored(r, all.width(), rtl), *m_hint);
    }
}

// ---- TooltipController ---------------------------------------------------------------------

TooltipController *TooltipController::shared()
{
    static TooltipController *controller = new TooltipController();
    return controller;
}

TooltipController::TooltipController(QObject *parent)
    : QObject(parent)
{
}

void TooltipController::schedule(
    const QString &text, const QString &shortcut, const QPointer<QWidget> &anchor, quint64 owner)
{
    OverlayClock *clock = OverlayClock::shared();
    clock->cancel(m_pending);
    m_owner = owner;
    // `m_lastHidden` starts far in the past, so the first tooltip always waits the full delay. If
    // a label was hidden at 10.0 and the next schedule comes at 10.4, the gap of 0.4 is under 0.6,
    // so the delay is 0.05.
    const double gap = clock->now() - m_lastHidden;
    const double delay = gap < kQuickWindow ? kQuickDelay : kDelay;
    // `anchor` is a `QPointer` captured by value; if the widget is destroyed before the timer
    // fires, `show` sees it null and returns.
    m_pending = clock->after(delay, this, [this, text, shortcut, anchor] {
        // Cleared first, so `isPending` is already false while `show` runs.
        m_pending = 0;
        show(text, shortcut, anchor);
    });
}

void TooltipController::show(const QString &text, const QString &shortcut, const QPointer<QWidget> &anchor)
{
    if (!anchor || !anchor->isVisible())
        return;
    QWidget *window = anchor->window();
    if (!window->isActiveWindow() || MenuController::isOpen())
        return;

    if (!m_view)
        m_view = new TooltipView(window);
    else if (m_view->parentWidget() != window)
        m_view->setParent(window);
    m_view->setContent(text, shortcut);

    const QSize size = m_view->sizeFor(text, shortcut);
    // The anchor's rectangle in its window's coordinates, which is what `Placement::tooltip` works
    // in.
    const QRectF a(QPointF(anchor->mapTo(window, QPoint(0, 0))), QSizeF(anchor->size()));
    const QRectF r = Placement::tooltip(a, QSizeF(size), Placement::roomInWindow(window));
    // Only the position comes from the placement, rounded; the size stays the exact `sizeFor`
    // result.
    m_view->setGeometry(QRect(QPoint(qRound(r.x()), qRound(r.y())), size));
    m_view->raise();
    m_view->show();
    m_view->fadeIn();
}

void TooltipController::hide(quint64 owner)
{
    // A stale hide from a widget that is no longer the last to schedule leaves the newer tooltip
    // alone.
    if (!m_owner || *m_owner != owner)
        return;
    OverlayClock::shared()->cancel(m_pending);
    m_pending = 0;
    hideView();
}

void TooltipController::dismiss()
{
    OverlayClock::shared()->cancel(m_pending);
    m_pending = 0;
    hideView();
}

void TooltipController::hideView()
{
    if (!m_view)
        return;
    // Only a tooltip that was on screen counts for the quick follow-up.
    if (!m_view->isHidden())
        m_lastHidden = OverlayClock::shared()->now();
    m_view->hide();
}

bool TooltipController::isShowing() const
{
    return m_view && m_view->isVisible();
}

bool TooltipController::isPending() const
{
    return OverlayClock::shared()->isPending(m_pending);
}

} // namespace tarnu
