/*
 * Builds a section header as a row: a Toggle button that paints the title and chevron, a stretch,
 * and an optional trailing widget whose opacity follows one shared hover fade. Hovering the header
 * (enter and leave) and Tab focus on the toggle or the trailing widget (seen through an event
 * filter) both call reveal(), which animates m_hoverFade toward 1 or 0. Each step of the fade sets
 * the trailing opacity again and repaints the toggle, whose chevron is drawn at the fade's value.
 * A click on the toggle flips m_open, tells assistive technology and then calls onToggle; setOpen
 * changes the state from code without the callback.
 */
#include "Tarnu/Sidebar/SidebarHeader.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tarnu {

namespace {

// sizeHint and paintEvent both use the chevron's point size and the gap after the title, so the
// painted chevron always fits inside the hinted width.
constexpr qreal kChevronSize = 8;
constexpr qreal kInnerGap = 4;

} // namespace

// The title and chevron: one button whose whole rectangle takes the click.
class SidebarHeader::Toggle final : public QAbstractButton, public Accessible::Described {
public:
    explicit Toggle(SidebarHeader *header)
        : QAbstractButton(header)
        , m_header(header)
    {
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Kit::follow(this);
    }

    TypeStyle style() const { return typeStyle(Style::overline, Kit::arabic()); }
    QString text() const { return shownTitle(m_header->m_title, Kit::arabic()); }

    // Readers hear whether the section is open; the loading header is bound to "open".
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    // The section can always expand; expanded and collapsed are set from m_open and are always
    // opposite.
    void addAccessibleState(QAccessible::State &state) const override
    {
        state.expandable = true;
        state.expanded = m_header->m_open;
        state.collapsed = !m_header->m_open;
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm = tarnu::metrics(Style::overline, Kit::arabic());
        // The chevron's box is counted even while it is hidden, so the width does not change as
        // the hover fade runs: title advance + 4 + box side, rounded up.
        const qreal w = fm.horizontalAdvance(text()) + kInnerGap + Symbols::boxSide(kChevronSize);
        return {int(std::ceil(w)), SidebarHeader::kHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        //  TITLE ⌄    overline in inkFaint; the chevron (inkFaint, 8 pt bold) only while hovered,
        //             turned towards the trailing side when the section is closed
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool rtl = isRightToLeft();
        const TypeStyle s = style();
        const QColor faint = Kit::color(&ColorScheme::inkFaint);
        // The title is measured with the same metrics as sizeHint, so the text and the chevron
        // land where the hint made room for them.
        const qreal textWidth = tarnu::metrics(Style::overline, Kit::arabic()).horizontalAdvance(text());
        const qreal w = width();
        // In RTL each rectangle is mirrored across the widget's width: with w = 100, a rectangle
        // from x 0 to 60 becomes x 40 to 100.
        const auto flip
            = [&](const QRectF &r) { return rtl ? QRectF(w - r.right(), r.y(), r.width(), r.height()) : r; };
        p.setFont(s.font);
        p.setPen(faint);
        // AlignAbsolute stops Qt from swapping Left and Right in RTL, because the rectangle has
        // already been flipped by hand.
        QTextOption option((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(flip(QRectF(0, 0, textWidth + 1, height())), text(), option);
        // The ring shows only when the toggle has focus and that focus came from Tab or Backtab;
        // focus from a mouse click draws no ring.
        if (hasFocus() && m_header->m_keyboard)
            Paint::strokeInside(p, QRectF(rect()), 5, 2, Kit::colors().focus());

        // While the fade is at 0 nothing follows the title; otherwise the chevron is drawn at the
        // fade's opacity.
        const qreal opacity = m_header->m_hoverFade.value();
        if (opacity <= 0)
            return;
        const qreal side = Symbols::boxSide(kChevronSize);
        const QRectF box = flip(QRectF(textWidth + kInnerGap, (height() - side) / 2, side, side));
        p.setOpacity(opacity);
        // The chevron turns around its own centre: move to the centre, rotate, move back.
        p.translate(box.center());
        p.rotate(chevronAngle(m_header->m_open, Kit::arabic()));
        p.translate(-box.center());
        Symbols::paint(p, box, QStringLiteral("chevron.down"), kChevronSize, faint, Symbols::Weight::Bold);
    }

private:
    SidebarHeader *m_header;
};

SidebarHeader::SidebarHeader(
    const QString &title, State state, std::function<void(bool)> onToggle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_open(state == State::open)
    , m_onToggle(std::move(onToggle))
    , m_trailing(trailing)
{
    setAttribute(Qt::WA_Hover);
    // 14 + 26 = 40 points high; the top margin of 14 leaves the toggle in the lower 26.
    setFixedHeight(kSpaceAbove + kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, kSpaceAbove, 0, 0);
    row->setSpacing(4);
    auto *toggle = new Toggle(this);
    m_button = toggle;
    toggle->setAccessibleName(title);
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        // With no callback the header shows a fixed state, and the click changes nothing.
        if (!m_onToggle)
            return;
        // The state flips before the callback runs, so onToggle and isOpen() both see the new
        // value.
        m_open = !m_open;
        m_button->update();
        announceOpen();
        m_onToggle(m_open);
    });
    row->addSpacing(8);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The filter sees focus changes on the toggle and on the trailing control, which decide
    // m_keyboard.
    toggle->installEventFilter(this);
    if (trailing) {
        trailing->installEventFilter(this);
        // The effect is parented to the trailing widget. Its opacity never drops below
        // kHiddenOpacity.
        m_trailingEffect = new QGraphicsOpacityEffect(trailing);
        trailing->setGraphicsEffect(m_trailingEffect);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    row->addSpacing(2);
    // Each step of the fade sets the trailing opacity and repaints the chevron.
    m_hoverFade.setOnStep([this] {
        applyOpacity();
        m_button->update();
    });
    // The trailing control starts at kHiddenOpacity, because the fade starts at 0.
    applyOpacity();
    Kit::follow(this, [this] {
        m_button->updateGeometry();
        m_button->update();
    });
}

void SidebarHeader::setTitle(const QString &title)
{
    m_title = title;
    m_button->setAccessibleName(title);
    m_button->updateGeometry();
    m_button->update();
}

void SidebarHeader::setOpen(bool open)
{
    // Setting the current state does nothing, so no announcement is sent.
    if (open == m_open)
        return;
    m_open = open;
    m_button->update();
    announceOpen();
}

void SidebarHeader::announceOpen()
{
    // Both flags mark the ones that changed; readers then read the new state from
    // addAccessibleState.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    Accessible::notifyState(m_button, changed);
}

QString SidebarHeader::shownTitle(const QString &title, bool arabic)
{
    return arabic ? title : title.toUpper();
}

qreal SidebarHeader::chevronAngle(bool open, bool arabic)
{
    if (open)
        return 0;
    // Qt turns positive angles clockwise on screen: -90 turns the down chevron to point right, and
    // 90 turns it to point left.
    return arabic ? 90 : -90;
}

qreal SidebarHeader::trailingOpacity() const
{
    // The fade sets a floor: fade 0 gives 0.0001, fade 0.5 gives 0.5.
    return std::max(kHiddenOpacity, m_hoverFade.value());
}

void SidebarHeader::applyOpacity()
{
    // The effect is null when there is no trailing control.
    if (m_trailingEffect)
        m_trailingEffect->setOpacity(trailingOpacity());
}

void SidebarHeader::setHover(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    reveal();
}

void SidebarHeader::reveal()
{
    const qreal target = revealed() ? 1 : 0;
    // If the fade is already heading to this target, it is not restarted, so repeated calls keep
    // it running smoothly.
    if (m_hoverFade.target() != target)
        m_hoverFade.animate(target, Tokens::Duration::fast, Ease::Out);
}

bool SidebarHeader::eventFilter(QObject *watched, QEvent *e)
{
    // A control the keyboard reaches must be seen: Tab onto the toggle or the hover-only
    // trailing button shows both, as hovering does.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // Only a FocusIn by Tab or Backtab counts. Any FocusOut, or focus from the mouse, clears
        // it. Tabbing from the toggle to the trailing control therefore calls reveal twice: first
        // with false, then with true.
        const bool keyboard = e->type() == QEvent::FocusIn
            && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
        if (keyboard != m_keyboard) {
            m_keyboard = keyboard;
            reveal();
            // The ring depends on m_keyboard, so the toggle must repaint.
            m_button->update();
        }
    }
    // The filter only watches; every event still reaches its target.
    return QWidget::eventFilter(watched, e);
}

void SidebarHeader::enterEvent(QEnterEvent *e)
{
    setHover(true);
    QWidget::enterEvent(e);
}

void SidebarHeader::leaveEvent(QEvent *e)
{
    setHover(false);
    QWidget::leaveEvent(e);
}

} // namespace tarnu
