/*
 * Draws the toasts of a `Toasts` model as capsules that slide up from the bottom edge and fade
 * with their motion. Clicks on the action go to a separate hit-area widget, because the overlay
 * itself lets every mouse event through. Each toast the model shows becomes an `Entry` with its
 * own spring. `sync` sends entries whose id no longer matches the current item springing to 0 as
 * leaving, and adds an entry springing to 1 for a new id. Spring steps repaint and move the hit
 * area. A leaving entry is erased in a queued call once its spring finishes.
 */
#include "Tarnu/Overlay/ToastOverlay.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shadow.h"
#include "Tarnu/Paint/Shapes.h"
#include "TarnuCore/TextBudget.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarnu {

namespace {

// Width of `text` set in `style`, in logical pixels, from the style's font metrics.
double advance(const TextStyle &style, const QString &text)
{
    return tarnu::metrics(style).horizontalAdvance(text);
}

} // namespace

struct ToastOverlay::Entry {
    Entry() { motion.setFollowsReduceMotion(false); }

    Toasts::Item item;
    // 0 away below the edge, 1 at rest. Response 0.32 s, damping 0.86, the same whatever the
    // reduce-motion setting (unlike the kit's toggle springs).
    Spring motion {0, {0.32, 0.86}};
    // Set once, by `sync`, when the entry's id stops matching the current item. A leaving entry is
    // never revived: `sync` ignores it when looking for an existing entry, as do `placeHitArea`
    // and `shownItem`.
    bool leaving = false;
};

// Takes the clicks of the current toast's capsule, and only those. It paints nothing; the
// overlay above it draws the toast.
class ToastHitArea final : public QWidget, public Accessible::Described {
public:
    // Only takes the pointer; readers find the action on the overlay.
    QAccessible::Role accessibleRole() const override { return QAccessible::Client; }
    void addAccessibleState(QAccessible::State &state) const override { state.invisible = true; }

    ToastHitArea(ToastOverlay *overlay, QWidget *parent)
        : QWidget(parent)
        , m_overlay(overlay)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        // Stays hidden until `placeHitArea` finds an arriving entry and a model behind it.
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // A press counts only if it starts on the action with the left button. Every press is
        // accepted, so clicks on the capsule's message don't fall through to widgets beneath.
        m_pressedOnAction = event->button() == Qt::LeftButton && onAction(event->position());
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The action runs only when both press and release land on it; dragging off before
        // releasing cancels.
        const bool run
            = m_pressedOnAction && event->button() == Qt::LeftButton && onAction(event->position());
        m_pressedOnAction = false;
        event->accept();
        // `m_overlay` is a `QPointer`, so a destroyed overlay turns this into a no-op.
        if (run && m_overlay && m_overlay->toasts())
            m_overlay->toasts()->runAction();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        setCursor(onAction(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    bool onAction(const QPointF &pos) const
    {
        if (!m_overlay)
            return false;
        const QRectF action = m_overlay->actionRect();
        // Goes through global coordinates because the hit area is usually a sibling of the
        // overlay, not its child, while `actionRect` is in the overlay's coordinates.
        return !action.isEmpty() && action.contains(m_overlay->mapFromGlobal(mapToGlobal(pos)));
    }

    QPointer<ToastOverlay> m_overlay;
    bool m_pressedOnAction = false;
};

ToastOverlay::ToastOverlay(QWidget *parent, Toasts *toasts)
    : QWidget(parent)
    , m_toasts(toasts)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // With a parent, the hit area is made a sibling under it so it can receive the clicks the
    // transparent overlay passes on. Without a parent it becomes the overlay's child.
    m_hit = new ToastHitArea(this, parent ? parent : this);
    connect(toasts, &Toasts::currentChanged, this, &ToastOverlay::sync);
    connect(Theme::shared(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // Picks up a toast that is already current when the overlay is built.
    sync();
}

ToastOverlay::~ToastOverlay()
{
    // A child hit area is deleted by Qt along with the overlay. A sibling belongs to the parent
    // and would outlive the overlay, so it is deleted here.
    if (m_hit && m_hit->parent() != this)
        delete m_hit;
}

double ToastOverlay::capsuleWidth(const Toasts::Item &item)
{
    // Natural width. For a message 150 wide and an action 40 wide: 18 + 150 + 18 + 14 + 40 = 240,
    // rounded up.
    double w = kInset + advance(Style::toast, item.message) + kInset;
    if (item.actionLabel)
        w += kGap + advance(Style::toastAction, *item.actionLabel);
    return std::ceil(w);
}

double ToastOverlay::capsuleWidth(const Toasts::Item &item, double available) const
{
    double least = 2 * kInset;
    if (item.actionLabel)
        least += kGap + advance(Style::toastAction, *item.actionLabel);
    const double room = std::floor(available - 2 * kSideRoom);
    // The action and both insets are never squeezed. With that item (least 18·2 + 14 + 40 = 90), a
    // 200-wide overlay gives room 168, so the width is 168. A 100-wide overlay gives room 68, so
    // the width is 90, leaving the message nothing.
    return std::max(std::ceil(least), std::min(capsuleWidth(item), room));
}

QRectF ToastOverlay::restingRect(const Toasts::Item &item) const
{
    const double w = capsuleWidth(item, width());
    // Centred horizontally. Its top is 22 + 40 = 62 above the overlay's bottom.
    return QRectF((width() - w) / 2, height() - kBottomSpace - kHeight, w, kHeight);
}

QRectF ToastOverlay::drawnRect(const Entry &entry) const
{
    // Slides from and to the bottom edge: its own height and the space under it.
    const double away = (1 - entry.motion.value()) * (kHeight + kBottomSpace);
    // At motion 0 the shift is 62, so the capsule's top sits exactly on the bottom edge, out of
    // sight.
    return restingRect(entry.item).translated(0, away);
}

QRectF ToastOverlay::capsuleRect() const
{
    if (!m_toasts || !m_toasts->current())
        return {};
    // The resting place, not the animated one: tests and callers see where the capsule settles.
    return restingRect(*m_toasts->current());
}

QRectF ToastOverlay::actionRect() const
{
    if (!m_toasts || !m_toasts->current() || !m_toasts->current()->actionLabel)
        return {};
    const Toasts::Item &item = *m_toasts->current();
    const QRectF capsule = restingRect(item);
    const double w = advance(Style::toastAction, *item.actionLabel);
    // The button reaches over the gap and the padding, so the whole end of the capsule answers.
    const QRectF r(capsule.width() - kInset - w - kGap / 2, 0, w + kGap / 2 + kInset, kHeight);
    // Laid out left to right inside the capsule, mirrored for right-to-left, then moved into
    // overlay coordinates.
    return Paint::mirrored(r, capsule.width(), isRightToLeft()).translated(capsule.topLeft());
}

QWidget *ToastOverlay::hitArea() const
{
    return m_hit;
}

void ToastOverlay::showSpecimen(const Toasts::Item &item)
{
    // Stops `currentChanged` from reaching `sync`. With `m_toasts` null, `placeHitArea` keeps the
    // hit area hidden and `accessibleItem` reports the action as not pressable.
    if (m_toasts)
        disconnect(m_toasts, nullptr, this, nullptr);
    m_toasts = nullptr;
    m_entries.clear();
    auto entry = std::make_unique<Entry>();
    entry->item = item;
    // Put at rest at once, with no step or finish callbacks, so nothing ever removes it except
    // another `showSpecimen`.
    entry->motion.jump(1);
    m_entries.push_back(std::move(entry));
    placeHitArea();
    update();
}

void ToastOverlay::sync()
{
    const std::optional<Toasts::Item> current = m_toasts ? m_toasts->current() : std::nullopt;
    // A replacement is a new toast: the old one leaves while the new one arrives.
    for (auto &e : m_entries) {
        // With no current toast every entry starts leaving. Otherwise only those whose id differs
        // do.
        if (!e->leaving && (!current || e->item.id != current->id)) {
            e->leaving = true;
            e->motion.animate(0);
        }
    }
    // A repeated signal for an id that already has an arriving entry adds no second entry.
    const bool known = current && std::any_of(m_entries.begin(), m_entries.end(), [&](const auto &e) {
        return !e->leaving && e->item.id == current->id;
    });
    if (current && !known) {
        auto entry = std::make_unique<Entry>();
        entry->item = *current;
        Entry *raw = entry.get();
        // Set on every entry, so a leaving one keeps repainting as it slides out; `placeHitArea`
        // follows only the arriving one.
        raw->motion.setOnStep([this] {
            update();
            placeHitArea();
        });
        // `raw` stays valid while the entry is in the vector: the `unique_ptr` keeps the `Entry`
        // at one heap address even when the vector reallocates.
        raw->motion.setOnFinished([this, raw] {
            // An arriving entry that comes to rest stays.
            if (!raw->leaving)
                return;
            // Deleting the entry ends its animation; do it once the driver is done with it.
            QMetaObject::invokeMethod(
                this,
                [this, raw] {
                    // Matches by address. If the entry has already gone, for example after
                    // `showSpecimen` cleared the vector, nothing is erased.
                    std::erase_if(m_entries, [raw](const auto &e) { return e.get() == raw; });
                    update();
                },
                Qt::QueuedConnection);
        });
        raw->motion.animate(1);
        m_entries.push_back(std::move(entry));
        placeHitArea();
        update();
        // A new toast is announced to screen readers; the early return skips the plain refresh
        // below.
        Accessible::announce(this);
        return;
    }
    placeHitArea();
    update();
    // Readers are told the alert is gone once no toast is current.
    if (!current)
        Accessible::notify(this, QAccessible::ObjectHide);
}

std::optional<Toasts::Item> ToastOverlay::shownItem() const
{
    if (m_toasts)
        return m_toasts->current();
    for (const auto &e : m_entries)
        if (!e->leaving)
            return e->item;
    return std::nullopt;
}

QAccessible::Role ToastOverlay::accessibleRole() const
{
    return shownItem() ? QAccessible::AlertMessage : QAccessible::Client;
}

void ToastOverlay::addAccessibleState(QAccessible::State &state) const
{
    if (!shownItem())
        state.invisible = true;
}

QString ToastOverlay::fallbackAccessibleName() const
{
    const auto item = shownItem();
    return item ? item->message : QString();
}

int ToastOverlay::accessibleItemCount() const
{
    const auto item = shownItem();
    return item && item->actionLabel ? 1 : 0;
}

Accessible::Item ToastOverlay::accessibleItem(int index) const
{
    const auto item = shownItem();
    if (index != 0 || !item || !item->actionLabel)
        return {};
    Accessible::Item out;
    out.role = QAccessible::Button;
    out.name = *item->actionLabel;
    out.rect = actionRect().toAlignedRect();
    out.state.focusable = true;
    // The specimen's action is listed as a button but cannot be pressed.
    out.pressable = m_toasts != nullptr;
    return out;
}

void ToastOverlay::pressAccessibleItem(int index)
{
    // Does nothing when the current toast has no action or there is no model.
    if (index == 0 && m_toasts && m_toasts->hasAction())
        m_toasts->runAction();
}

void ToastOverlay::placeHitArea()
{
    if (!m_hit)
        return;
    const Entry *arriving = nullptr;
    // Keeps the last non-leaving entry. New entries are pushed at the back, so this is the newest
    // arrival.
    for (const auto &e : m_entries) {
        if (!e->leaving)
            arriving = e.get();
    }
    if (!arriving || !isVisible() || !m_toasts) {
        m_hit->hide();
        return;
    }
    QRectF r = drawnRect(*arriving);
    // For a sibling, the rectangle moves from overlay coordinates into the parent's.
    if (m_hit->parentWidget() != this)
        r.translate(QPointF(pos()));
    m_hit->setGeometry(
        r.toAlignedRect().intersected(m_hit->parentWidget() ? m_hit->parentWidget()->rect() : QRect()));
    if (m_hit->parentWidget() != this)
        m_hit->stackUnder(this); // under the overlay, which lets clicks through to it
    m_hit->show();
}

bool ToastOverlay::event(QEvent *event)
{
    switch (event->type()) {
    // Any change to the overlay's place, size, visibility or stacking moves and restacks the hit
    // area with it.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        placeHitArea();
        break;
    case QEvent::ParentChange:
        if (m_hit) {
            // Follows the overlay to its new parent so it stays a sibling.
            m_hit->setParent(parentWidget() ? parentWidget() : this);
            placeHitArea();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ToastOverlay::paintEvent(QPaintEvent *)
{
    //                message (Zain-Regular 15)   action (Zain-Bold 15)
    //          ╭──────────────────────────────────────────────╮
    //          │ 18 │ Idea moved to the trash │ 14 │ Undo │ 18 │  40 high, `tooltip` capsule
    //          ╰──────────────────────────────────────────────╯  shadow r16 (0, 6)
    //                          22 to the bottom edge
    if (m_entries.empty())
        return;
    const Colors &c = Theme::shared()->colors();
    const bool rtl = isRightToLeft();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto &e : m_entries) {
        // Opacity tracks the spring, so the capsule fades as it slides.
        const double opacity = std::clamp(e->motion.value(), 0.0, 1.0);
        if (opacity <= 0)
            continue;
        const QRectF r = drawnRect(*e);
        p.setOpacity(opacity);
        Paint::drawShadow(p, r,
            {Paint::withOpacity(c.block(&ColorScheme::shadow), c.isDark() ? 0.4 : 0.18), 16, QPointF(0, 6),
                kHeight / 2});
        Paint::fillContinuous(p, r, kHeight / 2, c.block(&ColorScheme::tooltip));

        const double actionW = e->item.actionLabel ? advance(Style::toastAction, *e->item.actionLabel) : 0;
        // What the capsule leaves the message; a message too long for the window is cut short.
        const double room
            = std::max(0.0, r.width() - 2 * kInset - (e->item.actionLabel ? kGap + actionW : 0));
        const QString shown = tarnu::metrics(Style::toast)
                                  .elidedText(TextBudget::line(e->item.message), Qt::ElideRight, room + 0.5);
        const double messageW = std::min(room, advance(Style::toast, shown));
        p.setPen(c.block(Style::toast.ink));
        p.setFont(tarnu::font(Style::toast));
        const int align = int(Qt::AlignVCenter) | Paint::leadingAlignment(rtl) | Qt::TextSingleLine;
        p.drawText(
            Paint::mirrored(QRectF(kInset, 0, messageW + 1, kHeight), r.width(), rtl).translated(r.topLeft()),
            align, shown);
        if (e->item.actionLabel) {
            p.setFont(tarnu::font(Style::toastAction));
            p.setPen(c.block(Style::toastAction.ink));
            // The action sits against the trailing inset, one pixel wider than its text; mirroring
            // moves it to the left in right-to-left layouts.
            const QRectF ar(r.width() - kInset - actionW - 1, 0, actionW + 1, kHeight);
            p.drawText(
                Paint::mirrored(ar, r.width(), rtl).translated(r.topLeft()), align, *e->item.actionLabel);
        }
    }
}

} // namespace tarnu
