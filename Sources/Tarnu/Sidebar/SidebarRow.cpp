/*
 * Paints one sidebar row by hand. It draws a selection fill that fades with m_selectFade, then the
 * hover and focus layers from SidebarButton, which grow weaker as the selection fades in. Next
 * come the leading closure, a trailing mark chosen by trailingMark, and the title, elided in the
 * width that is left. Each setter skips an unchanged value and repaints; count and unread also
 * rebuild the accessible description, which is rebuilt again when Prefs changes its copy. The
 * KeyHint child stays hidden and is used only for its size, font, colour and text when the hint is
 * painted.
 */
#include "Tarnu/Sidebar/SidebarRow.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/RowPaint.h"
#include "Tarnu/Kit/SpaceGlyph.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Tooltip.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tarnu {

namespace {

// A badge's width is its text advance plus 6 on each side, never less than 18; it is 16 high.
constexpr qreal kBadgePadding = 6;
constexpr qreal kBadgeMinWidth = 18;
constexpr qreal kBadgeHeight = 16;
// The unread dot is 6 wide; kMinSpace is the least space kept between the title's end and the
// trailing mark.
constexpr qreal kDot = 6;
constexpr qreal kMinSpace = Tokens::Row::minSpace;

QFont titleFont(bool selected)
{
    // A selected row uses the strong title style. The switch happens at once rather than through
    // the fade.
    return tarnu::font(selected ? Style::rowTitleStrong : Style::rowTitle);
}

} // namespace

SidebarRow::SidebarRow(const QString &title, State state, const std::optional<QString> &help,
    const std::optional<QString> &shortcut, Leading leading, std::function<void()> action, Prefs *prefs,
    QWidget *parent)
    : SidebarButton(parent)
    , m_prefs(prefs)
    , m_title(title)
    , m_selected(state.selected)
    , m_count(state.count)
    , m_unread(state.unread)
    , m_shortcut(shortcut)
    , m_leading(std::move(leading))
    , m_selectFade(state.selected ? 1 : 0)
{
    setFixedHeight(int(kHeight));
    setAccessibleName(title);
    // The description is set before the copy connection, so a new row is described at once.
    describe();
    connect(m_prefs, &Prefs::copyChanged, this, &SidebarRow::describe);
    // With no shortcut the hint gets an empty text. It is never shown and is only asked for its
    // size and style.
    m_hint = new KeyHint(shortcut.value_or(QString()), KeyHint::Backdrop::surface, this);
    m_hint->hide();
    m_selectFade.setOnStep([this] { update(); });
    // With no action, a click only emits QAbstractButton's signals.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    // The tooltip carries the help alone; the sidebar's own rows have none.
    tip(this, help.value_or(QString()));
    Kit::follow(this);
}

void SidebarRow::setTitle(const QString &title)
{
    // An unchanged title skips the repaint and the accessible-name update.
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    update();
}

void SidebarRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Only the fill fades. The title's font and colour change at the next repaint, which is
    // requested right away.
    m_selectFade.animate(selected ? 1 : 0, Tokens::Duration::fast, Ease::Out);
    update();
    Accessible::notifySelected(this, selected);
}

void SidebarRow::addAccessibleState(QAccessible::State &state) const
{
    state.selectable = true;
    state.selected = m_selected;
}

QString SidebarRow::description(const Copy &copy, int count, bool unread)
{
    // A count of at least 1 wins over unread. For example, count 3 fills "count" with
    // copy.number(3); count 0 with unread gives the unread text; otherwise the result is empty.
    if (count >= 1)
        return Copy::fill(copy[u"mac.a11y.unreadCount"], {{QStringLiteral("count"), copy.number(count)}});
    return unread ? copy[u"mac.a11y.unread"] : QString();
}

void SidebarRow::describe()
{
    const QString text = description(m_prefs->copy(), m_count, m_unread);
    // Readers are told only when the text really changes, not on every copy change.
    if (text == accessibleDescription())
        return;
    setAccessibleDescription(text);
    Accessible::notify(this, QAccessible::DescriptionChanged);
}

void SidebarRow::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    describe();
    update();
}

void SidebarRow::setUnread(bool unread)
{
    if (unread == m_unread)
        return;
    m_unread = unread;
    describe();
    update();
}

void SidebarRow::setLeading(Leading leading)
{
    // Closures cannot be compared, so every call repaints.
    m_leading = std::move(leading);
    update();
}

SidebarRow::Mark SidebarRow::trailingMark(int count, bool unread, bool hovered, bool hasShortcut)
{
    // The order decides the mark: count 2 with unread gives a badge, and count 0 with unread gives
    // a dot even when hovered with a shortcut. The hint shows only when there is no count and no
    // unread.
    if (count >= 1)
        return Mark::badge;
    if (unread)
        return Mark::dot;
    if (hovered && hasShortcut)
        return Mark::hint;
    return Mark::none;
}

SidebarRow::Mark SidebarRow::mark() const
{
    // This uses hovered() alone; paintEvent also keeps the hint while the hover fade runs out.
    return trailingMark(m_count, m_unread, hovered(), m_shortcut.has_value());
}

SidebarRow::Leading SidebarRow::symbol(const QString &name)
{
    return [name](QPainter &p, const QRectF &box, bool selected) {
        // The colour is looked up on each paint, so a theme change applies at the next repaint.
        const QColor color = Kit::color(selected ? &ColorScheme::interactiveAccent : &ColorScheme::inkMuted);
        // The direction comes from the painter's device only when that device is a widget; any
        // other device paints the symbol unmirrored.
        const bool rtl = p.device() && p.device()->devType() == QInternal::Widget
            && static_cast<QWidget *>(p.device())->isRightToLeft();
        Symbols::paint(p, box, name, 13, color, Symbols::Weight::Medium, rtl);
    };
}

SidebarRow::Leading SidebarRow::glyph(const QString &name)
{
    // The letter is worked out once, not on every repaint of the row.
    return [letter = SpaceGlyph::initial(name)](QPainter &p, const QRectF &box, bool selected) {
        constexpr qreal side = 18;
        // An 18-point letter mark, centred in the leading box.
        SpaceGlyph::paintLetter(
            p, QPointF(box.center().x() - side / 2, box.center().y() - side / 2), letter, selected, side);
    };
}

QSize SidebarRow::sizeHint() const
{
    // Rows take the width of their column and elide their title; measuring a thousand titles on
    // every update would buy nothing.
    const qreal w = kPadding * 2 + kLeadingWidth + kGap + kMinSpace + kBadgeMinWidth;
    // The hint does not depend on the title: 2 × padding + 18 + 8 + minSpace + 18.
    return {int(std::ceil(w)), int(kHeight)};
}

QSize SidebarRow::minimumSizeHint() const
{
    // At minimum only the padding and the leading mark stay; the title and the trailing mark may
    // shrink to nothing.
    return {int(kPadding * 2 + kLeadingWidth), int(kHeight)};
}

QSizeF SidebarRow::badgeSize(const QString &text) const
{
    const QFontMetricsF fm = tarnu::metrics(Style::badge);
    // If the text "5" advances 7, the badge is 7 + 12 = 19 wide. A narrower text still gets 18.
    return {std::max(kBadgeMinWidth, fm.horizontalAdvance(text) + kBadgePadding * 2), kBadgeHeight};
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    //  ┌─8─[lead 18]─8─Title……………………──≥4──[badge | • | hint]─8─┐  28 high, radius 7:
    //  └─────────────────────────────────────────────────────────┘  selection, else hover
    RowPaint paint(this);
    auto &[p, c, rtl, w, h] = paint;
    const QRectF all(0, 0, w, h);

    // The fill's opacity follows the selection fade.
    const qreal select = m_selectFade.value();
    if (select > 0)
        Paint::fillContinuous(p, all, kRadius, Paint::withOpacity(c.selection(), select));
    // The hover and focus layers are scaled by 1 − select: a fully selected row shows none of
    // them, and at select 0.25 they show at 0.75.
    paintStates(p, all, kRadius, 1 - select);

    // Each rectangle is built in left-to-right coordinates and then mirrored for RTL.
    const QRectF leadBox = Paint::mirrored(QRectF(kPadding, 0, kLeadingWidth, h), w, rtl);
    if (m_leading)
        m_leading(p, leadBox, m_selected);

    // The trailing mark, measured first so the title knows how far it may run.
    qreal trailingWidth = 0;
    // Hover or a running fade keeps the hint picked while it fades out; its opacity follows
    // hoverFade below.
    const Mark shown = trailingMark(m_count, m_unread, hovered() || hoverFade() > 0, m_shortcut.has_value());
    const QString badgeText = shown == Mark::badge ? m_prefs->copy().number(m_count) : QString();
    QSizeF badge;
    if (shown == Mark::badge) {
        badge = badgeSize(badgeText);
        trailingWidth = badge.width();
    } else if (shown == Mark::dot) {
        trailingWidth = kDot;
    } else if (shown == Mark::hint) {
        trailingWidth = m_hint->sizeHint().width();
    }
    // With Mark::none the width is 0, so the title may run up to w − padding − kMinSpace.
    const qreal trailingX = w - kPadding - trailingWidth;
    if (shown == Mark::badge) {
        const QRectF r = Paint::mirrored(
            QRectF(trailingX, (h - badge.height()) / 2, badge.width(), badge.height()), w, rtl);
        // On a selected row the badge is a raised colour at 60 %, so it stands out from the
        // selection fill.
        const QColor fill = m_selected ? Paint::withOpacity(c.block(&ColorScheme::raised), 0.6)
                                       : c.block(&ColorScheme::fillStrong);
        p.fillPath(Paint::capsule(r), fill);
        p.setFont(tarnu::font(Style::badge));
        p.setPen(c.block(m_selected ? &ColorScheme::interactiveAccent : Style::badge.ink));
        p.drawText(r, Qt::AlignCenter, badgeText);
    } else if (shown == Mark::dot) {
        const QRectF r = Paint::mirrored(QRectF(trailingX, (h - kDot) / 2, kDot, kDot), w, rtl);
        p.setPen(Qt::NoPen);
        p.setBrush(c.block(&ColorScheme::accent));
        p.drawEllipse(r);
    } else if (shown == Mark::hint) {
        const QSizeF hs = m_hint->sizeHint();
        const QRectF r
            = Paint::mirrored(QRectF(trailingX, (h - hs.height()) / 2, hs.width(), hs.height()), w, rtl);
        // save and restore keep the hint's opacity from dimming the title painted after it.
        p.save();
        p.setOpacity(hoverFade());
        p.setFont(m_hint->textFont());
        p.setPen(m_hint->textColor());
        QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
        // The key symbols are always laid out left to right, even in an RTL row.
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(r, m_hint->shownText(), option);
        p.restore();
    }

    const qreal titleX = kPadding + kLeadingWidth + kGap;
    // The width is clamped at 0, so a row narrower than the leading area plus the trailing mark
    // gets no negative title width.
    const qreal titleWidth = std::max<qreal>(0, trailingX - kMinSpace - titleX);
    // A space's topic is the user's text; the fixed rows' titles are the interface's own, which
    // read the same way through it.
    m_line.paint(p, Paint::mirrored(QRectF(titleX, 0, titleWidth, h), w, rtl), m_title, titleFont(m_selected),
        c.block(m_selected ? &ColorScheme::interactiveAccent : &ColorScheme::ink), rtl);
}

} // namespace tarnu
