/*
 * A row of segments, each holding an option's value and label, with one selection value that picks
 * the chosen segment by equality. Segment widths and positions are worked out left to right from
 * kInset and then mirrored for right-to-left. The thumb is two springs, offset and width, in
 * left-to-right coordinates. placeThumb re-places it after any change to the options, the
 * selection or the layout direction. Only choose, reached from a click, an arrow key or an
 * accessibility press, slides the thumb and emits activated.
 */
#include "Tarnu/Controls/Segmented.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shadow.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tarnu {

namespace {

// A segment's label at the segment's size: the row title, bold and in ink when chosen, muted
// otherwise.
TextStyle labelStyle(bool chosen, qreal size)
{
    // The chosen label uses rowTitleStrong; the others use rowTitle recoloured to inkMuted. Both
    // are resized to the label size.
    return (chosen ? Style::rowTitleStrong : Style::rowTitle.inked(&ColorScheme::inkMuted)).sized(size);
}

} // namespace

Segmented::Metrics Segmented::metrics(bool compact)
{
    // Order: label size, padding, segment height, thumb radius, track radius. With regular
    // metrics, two labels 30 and 40 wide give segments of 58 and 68, a hint of 2+58+2+68+2 = 132
    // wide and 28+4 = 32 high.
    if (compact)
        return {13, 10, 24, 6, 8};
    return {14, 14, 28, 7, 9};
}

Segmented::Segmented(QList<Option> options, const QVariant &selection, Size size, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_selection(selection)
    , m_compact(size == Size::compact)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_thumbX.setTolerance(0.05);
    m_thumbW.setTolerance(0.05);
    // Each spring step repaints, which is what makes the slide visible.
    m_thumbX.setOnStep([this] { update(); });
    m_thumbW.setOnStep([this] { update(); });
    Kit::follow(this);
    // m_thumbShown starts false, so the first placement always jumps rather than slides.
    placeThumb(false);
}

void Segmented::setOptions(QList<Option> options)
{
    m_options = std::move(options);
    updateGeometry();
    placeThumb(false);
}

void Segmented::setSelection(const QVariant &value)
{
    m_selection = value;
    placeThumb(false);
}

int Segmented::selectedIndex() const
{
    for (int i = 0; i < m_options.size(); ++i) {
        // QVariant equality is used; with duplicate values the first matching option wins.
        if (m_options[i].value == m_selection)
            return i;
    }
    return -1;
}

QList<qreal> Segmented::segmentWidths() const
{
    // Each segment is as wide as its label in the bold face, so choosing one never shifts the row.
    const Metrics m = metrics(m_compact);
    const QFontMetricsF bold = tarnu::metrics(labelStyle(true, m.labelSize));
    const QFontMetricsF regular = tarnu::metrics(labelStyle(false, m.labelSize));
    QList<qreal> widths;
    widths.reserve(m_options.size());
    for (const Option &o : m_options) {
        // The wider of the two faces is taken so the label fits whichever face it is drawn in;
        // ceil keeps widths whole.
        const qreal text = std::max(bold.horizontalAdvance(o.label), regular.horizontalAdvance(o.label));
        widths << std::ceil(text) + 2 * m.padding;
    }
    return widths;
}

QSize Segmented::sizeHint() const
{
    const Metrics m = metrics(m_compact);
    qreal w = 2 * kInset;
    const QList<qreal> widths = segmentWidths();
    for (int i = 0; i < widths.size(); ++i)
        w += widths[i] + (i > 0 ? kInset : 0);
    return {int(std::ceil(w)), int(std::ceil(m.segmentHeight + 2 * kInset))};
}

QRectF Segmented::segmentRect(int index) const
{
    if (index < 0 || index >= m_options.size())
        return {};
    const Metrics m = metrics(m_compact);
    const QList<qreal> widths = segmentWidths();
    qreal x = kInset;
    for (int i = 0; i < index; ++i)
        x += widths[i] + kInset;
    // The segment is centred in the widget's actual height, which may exceed the hint.
    const QRectF ltr(x, (height() - m.segmentHeight) / 2, widths[index], m.segmentHeight);
    return Paint::mirrored(ltr, width(), isRightToLeft());
}

QRectF Segmented::thumbRect() const
{
    if (!m_thumbShown)
        return {};
    const Metrics m = metrics(m_compact);
    const QRectF ltr(m_thumbX.value(), (height() - m.segmentHeight) / 2, m_thumbW.value(), m.segmentHeight);
    return Paint::mirrored(ltr, width(), isRightToLeft());
}

void Segmented::placeThumb(bool slide)
{
    const int index = selectedIndex();
    // With no matching option the thumb hides, and any slide in progress stops, so it cannot keep
    // drawing.
    if (index < 0) {
        m_thumbShown = false;
        m_thumbX.stop();
        m_thumbW.stop();
        update();
        return;
    }
    // segmentRect has already mirrored for right-to-left; mirroring back gives the left-to-right
    // coordinates the springs hold.
    const QRectF target = Paint::mirrored(segmentRect(index), width(), isRightToLeft());
    // A thumb that was not showing appears in place; only a move between segments slides.
    if (slide && m_thumbShown) {
        m_thumbX.animate(target.x());
        m_thumbW.animate(target.width());
    } else {
        m_thumbX.jump(target.x());
        m_thumbW.jump(target.width());
    }
    m_thumbShown = true;
    update();
}

int Segmented::indexAt(QPointF pos) const
{
    // The whole segment takes the click, up to the middle of the gaps around it.
    for (int i = 0; i < m_options.size(); ++i) {
        // With kInset 2, each segment grows by 1 sideways and by 2 above and below, so neighbours
        // split their gap. At the shared edge the earlier index wins.
        if (segmentRect(i).adjusted(-kInset / 2, -kInset, kInset / 2, kInset).contains(pos))
            return i;
    }
    return -1;
}

void Segmented::choose(int index)
{
    // Indices out of range are ignored. Choosing the segment already chosen still emits activated.
    if (index < 0 || index >= m_options.size())
        return;
    m_selection = m_options[index].value;
    placeThumb(true);
    Accessible::notifyItem(this, index, QAccessible::Selection);
    Q_EMIT activated(m_selection);
}

Accessible::Item Segmented::accessibleItem(int index) const
{
    Accessible::Item item;
    item.role = QAccessible::RadioButton;
    item.name = m_options.value(index).label;
    item.state.checkable = true;
    item.state.checked = index == selectedIndex();
    item.state.disabled = !isEnabled();
    item.rect = segmentRect(index).toAlignedRect();
    item.pressable = isEnabled();
    return item;
}

void Segmented::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    // -1 when the press lands outside every segment, so no release can match it.
    m_pressed = indexAt(e->position());
    e->accept();
}

void Segmented::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    // A button: it acts when released over the segment it was pressed on.
    const int index = indexAt(e->position());
    // Dragging off the pressed segment before release cancels the press.
    if (index >= 0 && index == m_pressed)
        choose(index);
    m_pressed = -1;
    e->accept();
}

void Segmented::keyPressEvent(QKeyEvent *e)
{
    if (m_options.isEmpty() || (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Arrows move on screen: Left goes towards the end of the list in right-to-left.
    const bool forward = (e->key() == Qt::Key_Right) != isRightToLeft();
    const int current = selectedIndex();
    // Without a selection, forward starts at the first option and backward at the last. Otherwise
    // the index is clamped without wrapping, so an arrow at an end changes nothing and emits
    // nothing.
    const int next = current < 0 ? (forward ? 0 : int(m_options.size()) - 1)
                                 : std::clamp(current + (forward ? 1 : -1), 0, int(m_options.size()) - 1);
    if (next != current)
        choose(next);
    e->accept();
}

void Segmented::focusInEvent(QFocusEvent *e)
{
    // Only Tab or Backtab focus lights the track's focus stroke; a programmatic focus does not.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(e);
}

void Segmented::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(e);
}

void Segmented::changeEvent(QEvent *e)
{
    // A direction flip re-places the thumb with a jump, ending any slide.
    if (e->type() == QEvent::LayoutDirectionChange)
        placeThumb(false);
    QWidget::changeEvent(e);
}

void Segmented::paintEvent(QPaintEvent *)
{
    //  ╭──────────────────────────────────╮  fill, radius 9 (compact 8)
    //  │╭────────╮                         │  thumb: raised, radius 7 (6), shadow
    //  ││ Chosen │  Other    Other         │  Zain-Bold ink / Zain-Regular inkMuted
    //  │╰────────╯                         │
    //  ╰──────────────────────────────────╯
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Metrics m = metrics(m_compact);
    const Colors &c = Kit::colors();
    const QRectF track = QRectF(rect());
    Paint::fillContinuous(p, track, m.trackRadius, c.block(&ColorScheme::fill));
    // Both are checked so the stroke goes away as soon as focus leaves, even before the flag is
    // cleared.
    if (m_keyboardFocus && hasFocus())
        Paint::strokeInside(p, track, m.trackRadius, 2, c.focus());

    const QRectF thumb = thumbRect();
    // An empty rect means no selection, so neither the shadow nor the thumb fill is drawn.
    if (!thumb.isEmpty()) {
        const Paint::ShadowSpec shadow {
            Paint::withOpacity(c.block(&ColorScheme::shadow), c.isDark() ? 0.4 : 0.1), 2, QPointF(0, 1),
            m.thumbRadius};
        Paint::drawShadow(p, thumb, shadow);
        Paint::fillContinuous(p, thumb, m.thumbRadius, c.block(&ColorScheme::raised));
    }

    const int chosen = selectedIndex();
    for (int i = 0; i < m_options.size(); ++i) {
        const bool on = i == chosen;
        const TextStyle label = labelStyle(on, m.labelSize);
        p.setFont(tarnu::font(label));
        p.setPen(c.block(label.ink));
        // Labels follow the selection, not the thumb, so the new label turns bold at once while
        // the thumb is still sliding.
        p.drawText(segmentRect(i), Qt::AlignCenter | Qt::TextSingleLine, m_options[i].label);
    }
}

} // namespace tarnu
