/*
 * `MenuSurface` computes the menu's layout and paints the card; `MenuMouse` is an input widget
 * over the card that turns pointer moves, releases and wheel turns into `MenuController` calls.
 * The controller asks `layout` for the row frames and panel size and keeps them; when painting,
 * the surface reads items, highlight, scroll offset and frames back from it. An appear tween
 * follows `shownChanged`, and one highlight tween per row follows `highlightedChanged`; `reset`
 * rebuilds those tweens and must run after the item list changes. A surface made by `specimen` has
 * no controller, keeps its own items, highlight and frames, and shows fully appeared at once.
 */
#include "Tarnu/Overlay/MenuSurface.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/OverlayText.h"
#include "Tarnu/Overlay/Placement.h"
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

constexpr double kRowInset = 9; // action and header rows, left and right
constexpr double kGap = 9; // between the parts of an action row
constexpr double kSymbolBox = 16;
// The least space between the title and the trailing parts; it is counted in `actionWidth` and
// taken away again from the title's room in `paintRow`.
constexpr double kSpacerMin = 18;
constexpr double kSymbolSize = 12;
constexpr double kCheckSize = 11;
constexpr double kDividerHeight = 9; // 1-point rule, 4 above and below
constexpr double kHeaderTop = 6;
constexpr double kHeaderBottom = 2;

double textWidth(const TextStyle &style, const QString &text)
{
    return tarnu::metrics(style).horizontalAdvance(text);
}

} // namespace

// One hidden `KeyHint` serves for measuring and painting every shortcut; each call changes its
// keys, so the pointer reflects only the latest call.
KeyHint *MenuSurface::hint(const QString &keys) const
{
    m_hint->setKeys(keys);
    return m_hint;
}

double MenuSurface::actionWidth(const MenuItem &item) const
{
    // For example, an 80-point title gives 9+80+9+18+9 = 125; a symbol adds 16+9 to make 150, and
    // a shortcut or check mark adds its own width plus a gap.
    double w = kRowInset + textWidth(Style::rowTitle, item.title) + kGap + kSpacerMin + kRowInset;
    if (!item.symbol.isEmpty())
        w += kSymbolBox + kGap;
    if (!item.shortcut.isEmpty())
        w += kGap + OverlayText::hintSize(*hint(item.shortcut)).width();
    if (item.checked)
        w += kGap + Symbols::boxSide(kCheckSize);
    return w;
}

MenuSurface::Layout MenuSurface::layout(const MenuItems &items, double minWidth, bool arabic) const
{
    const OverlayText::Header header = OverlayText::header(arabic);
    QList<double> heights;
    double widest = 0;
    for (const MenuItem &item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Action:
            heights.append(kActionHeight);
            widest = std::max(widest, actionWidth(item));
            break;
        case MenuItem::Kind::Divider:
            heights.append(kDividerHeight);
            // A divider asks only for the 12 points its rule is inset by in `paintRow`, 6 on each
            // side.
            widest = std::max(widest, 12.0);
            break;
        case MenuItem::Kind::Header:
            heights.append(kHeaderTop + header.lineHeight + kHeaderBottom);
            widest = std::max(widest, 2 * kRowInset + header.width(item.title));
            break;
        }
    }
    // The widest of the caller's minimum, `kMinCardWidth` and the widest row plus padding, rounded
    // up. For example, with a minimum card width of 200, a 150-point row and padding of 5 give
    // 200, while a `minWidth` of 240 gives 240.
    const double cardWidth = std::ceil(std::max({minWidth, kMinCardWidth, widest + 2 * kPadding}));
    double y = Placement::kMenuMargin + kPadding;
    Layout out;
    for (double h : heights) {
        // Rows stack without gaps inside the margin and padding, each as wide as the card less its
        // padding on both sides.
        out.rows.append(QRectF(Placement::kMenuMargin + kPadding, y, cardWidth - 2 * kPadding, h));
        y += h;
    }
    // `y` ends at margin + padding + the sum of heights, so this is the sum plus twice the
    // padding, rounded up; rows totalling 70 with padding 5 give 80. The panel then adds the
    // margin on every side.
    const double cardHeight = std::ceil(y - Placement::kMenuMargin + kPadding);
    out.panel = QSizeF(cardWidth + 2 * Placement::kMenuMargin, cardHeight + 2 * Placement::kMenuMargin);
    return out;
}

MenuSurface::MenuSurface(MenuController *controller, QWidget *window)
    : QWidget(window)
    , m_controller(controller)
{
    // The card only paints: clicks go to the MenuMouse under it, the keyboard stays where it was.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // A hidden child used only as the source for measuring and painting shortcuts.
    m_hint = new KeyHint(QString(), KeyHint::Backdrop::surface, this);
    m_hint->hide();

    m_appear.setOnStep([this] { update(); });
    if (controller) {
        // Ignored while the surface is hidden, as when `present` emits before showing it; `reset`
        // has already set the appear value to 0 by then.
        connect(controller, &MenuController::shownChanged, this, [this] {
            if (!m_controller || isHidden())
                return;
            if (m_controller->shown())
                m_appear.animate(1, MenuController::kOpenSeconds, Ease::Out);
            else
                m_appear.animate(0, MenuController::kCloseSeconds, Ease::Out);
        });
        connect(controller, &MenuController::shownChanged, this, [this] {
            if (!m_controller || isHidden())
                return;
            Accessible::notify(
                this, m_controller->shown() ? QAccessible::PopupMenuStart : QAccessible::PopupMenuEnd);
            // The menu takes the readers' focus as it opens, even with no row chosen yet (from
            // the keyboard none is): they hear the menu and its name, not the button again.
            if (m_controller->shown())
                Accessible::notify(this, QAccessible::Focus);
        });
        // Moves each row's highlight tween toward the controller's new highlight.
        connect(controller, &MenuController::highlightedChanged, this, &MenuSurface::syncHighlights);
        connect(controller, &MenuController::highlightedChanged, this, [this] {
            // Readers get a focus event on the row, only when a row is highlighted and the card is
            // showing.
            if (m_controller && m_controller->highlighted() && !isHidden())
                Accessible::notifyItem(this, *m_controller->highlighted(), QAccessible::Focus);
        });
    }
    // A theme change repaints with the new colours.
    connect(Theme::shared(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

Accessible::Item MenuSurface::accessibleItem(int index) const
{
    const MenuItems &list = items();
    if (index < 0 || index >= list.size())
        return {};
    const MenuItem &item = list[index];
    Accessible::Item out;
    // The rectangle comes from `rowFrame`, so it follows the current scroll.
    out.rect = rowFrame(index).toAlignedRect();
    switch (item.kind) {
    case MenuItem::Kind::Divider:
        out.role = QAccessible::Separator;
        return out;
    case MenuItem::Kind::Header:
        out.role = QAccessible::Heading;
        out.name = item.title;
        return out;
    case MenuItem::Kind::Action:
        break;
    }
    out.role = QAccessible::MenuItem;
    out.name = item.title;
    out.shortcut = item.shortcut;
    if (item.destructive)
        out.description = Language::shared()->copy()[u"mac.a11y.destructive"];
    // A row is a choice among others when a row of its group (between headers and dividers)
    // carries the check mark, so the unchecked theme and language rows read "not checked".
    auto grouped = [&](int step) {
        // Walks from the row in one direction while the rows are actions, stopping at a header,
        // divider or list end. In [header, Light, Dark ✓, System], Light finds Dark going down, so
        // it is checkable.
        for (int i = index + step; i >= 0 && i < list.size() && list[i].kind == MenuItem::Kind::Action;
             i += step)
            if (list[i].checked)
                return true;
        return false;
    };
    out.state.checkable = item.checked || grouped(-1) || grouped(1);
    out.state.checked = item.checked;
    out.state.disabled = !item.enabled;
    out.state.focusable = item.enabled;
    out.state.focused = highlighted() == index;
    out.state.hotTracked = out.state.focused;
    out.pressable = item.enabled;
    return out;
}

QString MenuSurface::fallbackAccessibleName() const
{
    return m_controller ? m_controller->name() : QString();
}

void MenuSurface::addAccessibleState(QAccessible::State &state) const
{
    if (!m_controller || isHidden())
        return;
    state.focusable = true;
    // The menu itself holds the readers' focus while shown with no row highlighted; once a row is
    // highlighted, focus belongs to that row.
    state.focused = m_controller->shown() && !m_controller->highlighted();
}

void MenuSurface::pressAccessibleItem(int index)
{
    // Goes through `activate`, so a press from a reader gets the same checks as a click.
    if (m_controller)
        m_controller->activate(index);
}

MenuSurface *MenuSurface::specimen(
    const MenuItems &items, std::optional<int> highlighted, double minWidth, QWidget *parent)
{
    auto *s = new MenuSurface(nullptr, parent);
    // With no `MenuMouse` over it, this surface receives pointer events itself rather than passing
    // them through.
    s->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    s->m_specimen = std::make_unique<Specimen>();
    s->m_specimen->items = tidy(items);
    s->m_specimen->highlighted = highlighted;
    const Layout layout = s->layout(s->m_specimen->items, minWidth, Kit::arabic());
    s->m_specimen->rows = layout.rows;
    s->setFixedSize(layout.panel.toSize());
    s->reset();
    // Appear and the highlighted row's tween are set to full at once, so the card paints finished,
    // with no fade.
    s->m_appear.jump(1);
    // An out-of-range highlight is ignored.
    if (highlighted && *highlighted >= 0 && *highlighted < int(s->m_highlights.size()))
        s->m_highlights[size_t(*highlighted)]->jump(1);
    s->show();
    return s;
}

const MenuItems &MenuSurface::items() const
{
    // A static empty list lets a reference be returned when there is no controller.
    static const MenuItems none;
    if (m_specimen)
        return m_specimen->items;
    return m_controller ? m_controller->items() : none;
}

std::optional<int> MenuSurface::highlighted() const
{
    if (m_specimen)
        return m_specimen->highlighted;
    return m_controller ? m_controller->highlighted() : std::nullopt;
}

bool MenuSurface::upward() const
{
    // A specimen and a surface without a controller always report downward, so they scale from the
    // top corner.
    return !m_specimen && m_controller && m_controller->upward();
}

QRectF MenuSurface::rowFrame(int row) const
{
    if (m_specimen)
        return m_specimen->rows.value(row);
    if (!m_controller)
        return {};
    // Where the row is now: a scrolled card shows its rows moved up.
    const QRectF frame = m_controller->rowFrames().value(row);
    // An unknown row's empty frame stays empty, so `paintEvent` skips it rather than drawing it
    // moved.
    return frame.isEmpty() ? frame : frame.translated(0, -m_controller->scrollOffset());
}

void MenuSurface::reset()
{
    m_appear.jump(0);
    m_highlights.clear();
    // The count comes from the current items, which is why this must run after the list changes.
    const int n = int(items().size());
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<Tween>(0);
        t->setOnStep([this] { update(); });
        m_highlights.push_back(std::move(t));
    }
    update();
}

double MenuSurface::highlightAmount(int row) const
{
    // A row with no tween gets no highlight, for instance while the items have changed and `reset`
    // has not yet run.
    if (row < 0 || row >= int(m_highlights.size()))
        return 0;
    return m_highlights[size_t(row)]->value();
}

void MenuSurface::syncHighlights()
{
    const std::optional<int> h = highlighted();
    for (int i = 0; i < int(m_highlights.size()); ++i) {
        const double target = (h && *h == i) ? 1 : 0;
        Tween &t = *m_highlights[size_t(i)];
        // Only the highlighted row aims at 1; a tween already heading to its target is left alone,
        // so its animation is not restarted.
        if (t.target() != target)
            t.animate(target, Tokens::Duration::instant, Ease::Out);
    }
    update();
}

void MenuSurface::paintEvent(QPaintEvent *)
{
    // ┌ margin 40: room for the shadows ─────────────────┐
    // │   shadow r14 (0, 6)  +  shadow r2 (0, 1)          │
    // │   ╭ card: raised, 1-pt `line` inside, radius 10 ╮ │
    // │   │ 5 │ ▢ highlight r6 │ sym  title ···  keys ✓ │ │
    // │   │ 5 │ header (overline, inkFaint)             │ │
    // │   │ 5 │ ───────── divider (`line`) ──────────── │ │
    // │   ╰─────────────────────────────────────────────╯ │
    // └────────────────────────────────────────────────────┘
    if (!m_controller && !m_specimen)
        return;
    const Colors &c = Theme::shared()->colors();
    const bool dark = c.isDark();
    const bool rtl = isRightToLeft();
    const double m = Placement::kMenuMargin;
    const QRectF card = QRectF(rect()).adjusted(m, m, -m, -m);
    const double appear = std::clamp(m_appear.value(), 0.0, 1.0);
    // Nothing is painted at 0, which is the state after `reset` and at the end of a fade-out.
    if (appear <= 0)
        return;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(appear);
    // Scaled in from the corner nearest to where the menu opens; reduce motion keeps the fade only.
    const double scale = Motion::reduceMotion() ? 1.0 : 0.96 + 0.04 * appear;
    if (scale != 1.0) {
        const QPointF origin(rtl ? card.right() : card.left(), upward() ? card.bottom() : card.top());
        p.translate(origin);
        p.scale(scale, scale);
        p.translate(-origin);
    }

    // Two shadows: a wide soft one offset 6 down and a tight one offset 1, both stronger in dark
    // mode.
    Paint::drawShadow(p, card,
        {Paint::withOpacity(c.block(&ColorScheme::shadow), dark ? 0.5 : 0.13), 14, QPointF(0, 6), 10});
    Paint::drawShadow(p, card,
        {Paint::withOpacity(c.block(&ColorScheme::shadow), dark ? 0.3 : 0.06), 2, QPointF(0, 1), 10});
    Paint::fillContinuous(p, card, 10, c.block(&ColorScheme::raised));
    Paint::strokeInside(p, card, 10, 1, c.block(&ColorScheme::line));

    // A card cut short by the window shows its rows scrolled, inside its padding.
    if (m_controller && m_controller->scrollRange() > 0)
        p.setClipRect(card.adjusted(0, kPadding, 0, -kPadding));
    const MenuItems &rows = items();
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF frame = rowFrame(i);
        // Rows scrolled wholly outside the card are not painted.
        if (!frame.isEmpty() && frame.intersects(card))
            paintRow(p, rows[i], frame, highlightAmount(i), rtl);
    }
}

void MenuSurface::paintRow(
    QPainter &p, const MenuItem &item, const QRectF &row, double highlight, bool rtl) const
{
    const Colors &c = Theme::shared()->colors();
    // A part laid out left to right inside the row, mirrored in right-to-left.
    auto place
        = [&](const QRectF &r) { return Paint::mirrored(r, row.width(), rtl).translated(row.topLeft()); };

    switch (item.kind) {
    case MenuItem::Kind::Divider:
        p.fillRect(place(QRectF(6, 4, row.width() - 12, 1)), c.block(&ColorScheme::line));
        return;
    case MenuItem::Kind::Header: {
        const OverlayText::Header header = OverlayText::header(Kit::arabic());
        p.setFont(header.font);
        p.setPen(c.block(&ColorScheme::inkFaint));
        const QRectF r = place(QRectF(kRowInset, kHeaderTop, row.width() - 2 * kRowInset, header.lineHeight));
        p.drawText(r, int(Qt::AlignVCenter) | Paint::leadingAlignment(rtl) | Qt::TextSingleLine,
            header.shown(item.title));
        return;
    }
    case MenuItem::Kind::Action:
        break;
    }

    const double outer = p.opacity();
    // Disabled rows draw at 40% of the current opacity; the outer opacity is restored at the end.
    p.setOpacity(outer * (item.enabled ? 1.0 : 0.4));
    if (highlight > 0) {
        const QColor fill = item.destructive ? c.block(&ColorScheme::dangerSoft) : c.selection();
        // The highlight fill fades in with the row's tween value; destructive rows use the danger
        // colour in place of the selection colour.
        Paint::fillContinuous(p, row, 6, Paint::withOpacity(fill, highlight));
    }

    const QColor ink = item.destructive ? c.block(&ColorScheme::dangerInk) : c.block(&ColorScheme::ink);
    const QColor symbolInk
        = item.destructive ? c.block(&ColorScheme::dangerInk) : c.block(&ColorScheme::inkMuted);
    const double h = row.height();
    // Leading parts advance `x`; the check mark and shortcut take their space from the trailing
    // end.
    double x = kRowInset;
    if (!item.symbol.isEmpty()) {
        Symbols::paint(p, place(QRectF(x, 0, kSymbolBox, h)), item.symbol, kSymbolSize, symbolInk,
            Symbols::Weight::Medium, rtl);
        x += kSymbolBox + kGap;
    }
    double trailing = row.width() - kRowInset;
    if (item.checked) {
        const double side = Symbols::boxSide(kCheckSize);
        Symbols::paint(p, place(QRectF(trailing - side, 0, side, h)), QStringLiteral("checkmark"), kCheckSize,
            c.block(&ColorScheme::interactiveAccent), Symbols::Weight::Bold, rtl);
        trailing -= side + kGap;
    }
    if (!item.shortcut.isEmpty()) {
        const KeyHint &probe = *hint(item.shortcut);
        const QSizeF size = OverlayText::hintSize(probe);
        OverlayText::paintHint(p,
            place(QRectF(trailing - size.width(), (h - size.height()) / 2, size.width(), size.height())),
            probe);
        trailing -= size.width() + kGap;
    }
    // For example, in a 200-point row with no symbol, check mark or shortcut, `x` is 9 and
    // `trailing` is 191, leaving 191−18−9−9 = 155 for the title.
    const double titleRoom = std::max(0.0, trailing - kSpacerMin - kGap - x);
    const QString title = tarnu::metrics(Style::rowTitle)
                              .elidedText(TextBudget::line(item.title), Qt::ElideRight, titleRoom + 0.5);
    p.setFont(tarnu::font(Style::rowTitle));
    p.setPen(ink);
    p.drawText(place(QRectF(x, 0, titleRoom, h)),
        int(Qt::AlignVCenter) | Paint::leadingAlignment(rtl) | Qt::TextSingleLine, title);
    // Restored so that the next row starts from the card's own opacity.
    p.setOpacity(outer);
}

// ---- MenuMouse -----------------------------------------------------------------------------

MenuMouse::MenuMouse(MenuController *controller, QWidget *window)
    : QWidget(window)
    , m_controller(controller)
{
    // Tracking lets moves without a button pressed update the highlight.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Shows the arrow over the card, whatever cursor the widget underneath sets.
    setCursor(Qt::ArrowCursor);
    hide();
}

std::optional<int> MenuMouse::rowAt(const QPointF &pos) const
{
    if (!m_controller)
        return std::nullopt;
    // This widget covers the card; the rows' frames are in panel coordinates, which start
    // one margin further out.
    const std::optional<int> row = m_controller->rowAt(pos.y() + Placement::kMenuMargin);
    // `value` turns an index missing from the list into a divider, which is not choosable;
    // positions outside the widget while a press is dragged also give no row.
    if (!row || !rect().contains(pos.toPoint())
        || !m_controller->items().value(*row, MenuItem::divider()).isChoosable())
        return std::nullopt;
    return row;
}

void MenuMouse::mouseMoveEvent(QMouseEvent *event)
{
    if (m_controller)
        m_controller->setHighlighted(rowAt(event->position()));
}

void MenuMouse::mousePressEvent(QMouseEvent *event)
{
    // The press alone never chooses anything.
    event->accept();
}

void MenuMouse::mouseReleaseEvent(QMouseEvent *event)
{
    // Left and right releases both choose, so a row can be picked with either button.
    if (!m_controller || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    if (const std::optional<int> row = rowAt(event->position()))
        m_controller->activate(*row);
    else if (!rect().contains(event->position().toPoint()))
        m_controller->close(Animate::Yes); // pressed on the card, released outside it
}

void MenuMouse::leaveEvent(QEvent *)
{
    if (m_controller)
        m_controller->setHighlighted(std::nullopt);
}

void MenuMouse::wheelEvent(QWheelEvent *event)
{
    // Accepted first, so the wheel never reaches the window under the card.
    event->accept();
    if (!m_controller)
        return;
    // Touchpads give pixels; wheels give eighths of a degree, 15 degrees (120) a notch: three
    // rows a notch, as lists scroll.
    const double dy = !event->pixelDelta().isNull()
        ? -event->pixelDelta().y()
        : -event->angleDelta().y() / 120.0 * 3 * MenuSurface::kActionHeight;
    m_controller->scrollBy(dy);
    // After scrolling, a different row may lie under the still pointer, so the highlight is
    // recomputed.
    m_controller->setHighlighted(rowAt(event->position()));
}

} // namespace tarnu
