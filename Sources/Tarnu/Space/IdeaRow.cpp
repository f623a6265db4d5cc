/*
 * Implements one idea's row as a button that paints itself. In order it draws a lift layer while
 * dragged, selection and hover fills faded by tweens, a keyboard focus ring, then the number, the
 * status dot and the title. The setters compare with the stored value before storing, refreshing
 * the accessible text through describe and repainting. The tweens call update on each step, so the
 * fades draw themselves. The list drives the place and shift springs and the number width, and
 * setLifted adds or removes the drop shadow. Focus reached by Tab moves the router to the ideas
 * pane, which paintEvent also reads to set the selection's strength.
 */
#include "Tarnu/Space/IdeaRow.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "TarnuCore/Records/Idea.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tarnu {

namespace {

constexpr double kHoverSeconds = Tokens::Duration::instant;
constexpr qreal kMinSpace = Tokens::Row::minSpace;
constexpr qreal kLiftScale = 1.02;

} // namespace

IdeaRow::IdeaRow(const JSON &idea, const Objects &objects, QWidget *parent)
    : QAbstractButton(parent)
    , m_idea(idea)
    , m_objects(objects)
{
    KeyboardFocus::install();
    setFocusPolicy(Qt::StrongFocus);
    // The list sets the geometry: 30 high, a little larger while lifted.
    resize(width(), kHeight);
    m_place.setTolerance(0.1);
    m_shift.setTolerance(0.1);
    // Each fade repaints the row on every step, because paintEvent reads the tween values and
    // would otherwise show only their end state.
    m_hoverFade.setOnStep([this] { update(); });
    m_liftFade.setOnStep([this] { update(); });
    m_selectFade.setOnStep([this] { update(); });
    Kit::follow(this);
    // Sets the text, accessible name and accessible description before the row is first shown,
    // with number 0 until setNumber.
    describe();
}

QString IdeaRow::ideaId() const
{
    return Idea::id(m_idea);
}

bool IdeaRow::setIdea(const JSON &idea)
{
    // Comparing first keeps an unchanged idea from refreshing the accessible text or repainting.
    // The return value tells the list whether anything happened.
    if (idea == m_idea)
        return false;
    m_idea = idea;
    describe();
    update();
    return true;
}

bool IdeaRow::setNumber(int number)
{
    if (number == m_number)
        return false;
    m_number = number;
    describe();
    update();
    return true;
}

void IdeaRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // m_selected flips at once while the fade moves toward 1 or 0, so the title's weight and
    // colour change immediately and only the fill fades.
    m_selectFade.animate(selected ? 1 : 0, kSelectSeconds);
    update();
    // Screen readers are told of the change only when the state actually flips.
    Accessible::notifySelected(this, selected);
}

void IdeaRow::addAccessibleState(QAccessible::State &state) const
{
    state.selectable = true;
    state.selected = m_selected;
}

void IdeaRow::setLifted(bool lifted)
{
    if (lifted == m_lifted)
        return;
    m_lifted = lifted;
    m_liftFade.animate(lifted ? 1 : 0, kSelectSeconds);
    if (lifted) {
        // The shadow of a lifted row: 45 % of the shadow colour on dark, 12 % on light.
        const Colors &c = Kit::colors();
        // The effect is parented to the row, and setGraphicsEffect deletes an installed effect
        // when it is replaced. That is why the pointer is only cleared on drop.
        m_shadow = new QGraphicsDropShadowEffect(this);
        m_shadow->setBlurRadius(20);
        m_shadow->setOffset(0, 4);
        m_shadow->setColor(Paint::withOpacity(c.block(&ColorScheme::shadow), c.isDark() ? 0.45 : 0.12));
        setGraphicsEffect(m_shadow);
    } else {
        setGraphicsEffect(nullptr);
        m_shadow = nullptr;
    }
    // The row is raised on lift and on drop alike, so it draws above its siblings while they step
    // aside.
    raise();
    update();
}

qreal IdeaRow::scale() const
{
    return m_lifted && !Motion::reduceMotion() ? kLiftScale : 1.0;
}

void IdeaRow::setNumberWidth(qreal width)
{
    // The fuzzy compare skips a repaint when the list recomputes a width equal up to
    // floating-point noise.
    if (qFuzzyCompare(width, m_numberWidth))
        return;
    m_numberWidth = width;
    update();
}

qreal IdeaRow::numberWidth(int highest)
{
    // Numbers show in Latin digits in both languages.
    const QFontMetricsF metrics = tarnu::metrics(Style::rowNumber);
    qreal digit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digit = std::max(digit, metrics.horizontalAdvance(QChar(d)));
    // Zero and negative values are measured as one digit. The widest of the ten digits is taken
    // for every place: with a widest digit of 7.2 and highest 123, the box is ceil(21.6) = 22, or
    // kNumberWidth when that is wider.
    const auto digits = QString::number(std::max(highest, 1)).size();
    return std::max(kNumberWidth, std::ceil(digit * qreal(digits)));
}

QString IdeaRow::shownTitle() const
{
    const std::optional<QString> title = Idea::title(m_idea);
    if (title && !title->isEmpty())
        return *title;
    // An idea with a missing or empty title shows the copy text under t.ideaEditor.addTitle
    // instead.
    return m_objects.prefs->copy()[u"t.ideaEditor.addTitle"];
}

void IdeaRow::describe()
{
    // The copy is read anew on each call, so the number's form and the status name follow the
    // current copy.
    const Copy copy = m_objects.prefs->copy();
    setText(shownTitle());
    setAccessibleName(shownTitle());
    const QString status = Idea::status(m_idea);
    // The number and the status, as the row shows them.
    setAccessibleDescription(
        copy.number(m_number) + QStringLiteral(", ") + copy[IdeaStatus::nameKey(status)]);
}

void IdeaRow::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    m_hover = true;
    m_hoverFade.animate(1, kHoverSeconds);
}

void IdeaRow::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    m_hover = false;
    m_hoverFade.animate(0, kHoverSeconds);
}

void IdeaRow::focusInEvent(QFocusEvent *e)
{
    QAbstractButton::focusInEvent(e);
    // The keyboard that comes into the list by Tab brings the arrow keys with it.
    const bool tabbed = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    // Only Tab and Backtab move the pane; a click or programmatic focus leaves the router as it
    // is. The pane is set only when it differs.
    if (tabbed && m_objects.router->pane() != Pane::ideas)
        m_objects.router->setPane(Pane::ideas);
    update();
}

void IdeaRow::focusOutEvent(QFocusEvent *e)
{
    QAbstractButton::focusOutEvent(e);
    update();
}

void IdeaRow::paintEvent(QPaintEvent *)
{
    //  ┌─8─[ n ]─8─Title……………………──≥4──•─8─┐  30 high, radius 7: selection (60 % unless the
    //  └──────────────────────────────────────┘  ideas pane has the keys), else hover
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Colors &c = Kit::colors();
    const bool rtl = isRightToLeft();
    // A lifted row is laid out larger and drawn scaled, so it keeps its layout.
    const qreal s = scale();
    // The painter is scaled and the width and height are divided by the same factor. So every
    // coordinate below is in unscaled points, and the drawing still fills the widget exactly.
    p.scale(s, s);
    const qreal w = width() / s;
    const qreal h = height() / s;
    const QRectF all(0, 0, w, h);

    const qreal lift = m_liftFade.value();
    // The raised fill and outline draw at full opacity while lifted. After a drop they fade out
    // with the lift tween, since its value stays above 0 until the fade ends.
    if (m_lifted || lift > 0) {
        Paint::fillContinuous(
            p, all, kRadius, Paint::withOpacity(c.block(&ColorScheme::raised), m_lifted ? 1 : lift));
        p.setPen(QPen(Paint::withOpacity(c.block(&ColorScheme::line), m_lifted ? 1 : lift), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    }
    // Selection and hover are hidden entirely while lifted.
    const qreal select = m_lifted ? 0 : m_selectFade.value();
    const bool focused = m_objects.router->pane() == Pane::ideas;
    if (select > 0) {
        const qreal strength = focused ? 1.0 : 0.6;
        Paint::fillContinuous(p, all, kRadius, Paint::withOpacity(c.selection(), select * strength));
    }
    // Hover fades out as selection fades in, so a fully selected row shows no hover fill.
    const qreal hover = m_lifted ? 0 : m_hoverFade.value() * (1 - select);
    if (hover > 0)
        Paint::fillContinuous(p, all, kRadius, Paint::withOpacity(c.hover(), hover));
    if (KeyboardFocus::shows(this) && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(c.focus(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(all.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    const Copy copy = m_objects.prefs->copy();
    // The number, against the trailing edge of its box.
    const QRectF numberBox = Paint::mirrored(QRectF(kPadding, 0, m_numberWidth, h), w, rtl);
    p.setFont(tarnu::font(Style::rowNumber));
    p.setPen(c.block(m_selected ? &ColorScheme::interactiveAccent : Style::rowNumber.ink));
    // The number aligns to its box's trailing edge (right in left-to-right, left in
    // right-to-left), so numbers of different lengths line up.
    QTextOption numberOption(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight));
    numberOption.setTextDirection(Qt::LeftToRight);
    numberOption.setWrapMode(QTextOption::NoWrap);
    p.drawText(numberBox, copy.number(m_number), numberOption);

    // The status dot at the trailing end.
    const qreal dotX = w - kPadding - StatusDot::kSide;
    const QRectF dot = Paint::mirrored(
        QRectF(dotX, (h - StatusDot::kSide) / 2, StatusDot::kSide, StatusDot::kSide), w, rtl);
    StatusDot::paint(p, dot.topLeft(), Idea::status(m_idea));

    // The title: the user's text in its own direction, from the interface's leading edge.
    const std::optional<QString> title = Idea::title(m_idea);
    const bool placeholder = !title || title->isEmpty();
    const qreal titleX = kPadding + m_numberWidth + kGap;
    // The title gets what lies between the end of the number box plus its gap and kMinSpace before
    // the dot. It never drops below 0, even in narrow rows.
    const qreal titleWidth = std::max<qreal>(0, dotX - kMinSpace - titleX);
    const QFont font = tarnu::font(m_selected ? Style::rowTitleStrong : Style::rowTitle);
    const QColor ink = placeholder
        ? c.block(&ColorScheme::inkFaint)
        : c.block(m_selected ? &ColorScheme::interactiveAccent : &ColorScheme::ink);
    m_title.paint(p, Paint::mirrored(QRectF(titleX, 0, titleWidth, h), w, rtl), shownTitle(), font, ink, rtl);
}

} // namespace tarnu
