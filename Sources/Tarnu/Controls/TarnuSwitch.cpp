/*
 * Lays out one row (the optional label, a stretch, then a fixed 32 × 19 slot) and paints the
 * switch itself into the slot's geometry from this widget's own paintEvent. One spring,
 * m_progress, holds how far the switch is towards on. Every paint reads it for the track colour,
 * the thumb colour and the thumb's position. nextCheckState sends the spring towards the new state
 * after the base class has flipped it, and checkStateSet jumps the spring straight to the state.
 * The focus ring is shown only while focus that came by Tab or Backtab is still held.
 */
#include "Tarnu/Controls/TarnuSwitch.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Paint/Shadow.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace tarnu {

TarnuSwitch::TarnuSwitch(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    // Keeps the label as the button's own text, so text() reports it even though a Txt draws it;
    // an empty label makes no Txt at all.
    setText(label);
    build(label.isEmpty() ? nullptr : new Txt(label, Style::body));
}

TarnuSwitch::TarnuSwitch(QWidget *label, QWidget *parent)
    : QAbstractButton(parent)
{
    build(label);
}

void TarnuSwitch::build(QWidget *label)
{
    // Checkable so that a click flips the state through nextCheckState; TabFocus lets the keyboard
    // reach the switch without a mouse click taking focus.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The spring counts as settled within 0.002 of its target, and each step repaints, because the
    // thumb is drawn from the spring's current value.
    m_progress.setTolerance(0.002);
    m_progress.setOnStep([this] { update(); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    m_label = label;
    if (m_label) {
        // Clicks on the label toggle too: they fall through to the switch.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    // The switch itself is painted by this widget into the slot's place.
    m_slot = new QWidget;
    m_slot->setFixedSize(int(kWidth), int(kHeight));
    // Clicks on the slot must reach this widget, since this widget is the button.
    m_slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_slot, 0, Qt::AlignVCenter);
    Kit::follow(this);
}

QRectF TarnuSwitch::switchRect() const
{
    return QRectF(m_slot->geometry());
}

QRectF TarnuSwitch::thumbRect() const
{
    const QRectF s = switchRect();
    // The thumb is 19 − 2·2 = 15 across and travels 32 − 19 = 13: at 0 its left edge is 2 in from
    // the track's left, at 1 it is at 15, leaving it 2 in from the right end as well.
    const qreal d = kHeight - 2 * kThumbInset;
    const qreal travel = kWidth - kHeight;
    // Left to right whatever the layout: off at the left end, on at the right.
    return QRectF(s.x() + kThumbInset + travel * m_progress.value(), s.y() + kThumbInset, d, d);
}

bool TarnuSwitch::hitButton(const QPoint &pos) const
{
    // The whole row counts as the button, so the label and the stretch toggle too.
    return rect().contains(pos);
}

void TarnuSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    m_progress.animate(isChecked() ? 1 : 0);
}

void TarnuSwitch::checkStateSet()
{
    // Set from code: no slide unless the caller animates.
    m_progress.jump(isChecked() ? 1 : 0);
    update();
}

void TarnuSwitch::focusInEvent(QFocusEvent *e)
{
    // Only Tab and Backtab count as keyboard focus, so focus arriving any other way draws no ring.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(e);
}

void TarnuSwitch::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(e);
}

void TarnuSwitch::paintEvent(QPaintEvent *)
{
    //  Label ............  (‿‿‿●)   track: interactiveAccent on, fillStrong off (capsule)
    //                                thumb: onAccent on, raised off; 15-pt circle, 2 in
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors &c = Kit::colors();
    const qreal t = m_progress.value();
    const QRectF s = switchRect();
    if (!isEnabled())
        p.setOpacity(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(Paint::mix(c.block(&ColorScheme::fillStrong), c.block(&ColorScheme::interactiveAccent), t));
    p.drawPath(Paint::capsule(s));
    // hasFocus is checked as well, so a stale flag never draws a ring; the ring sits 2 outside the
    // capsule.
    if (m_keyboardFocus && hasFocus()) {
        QPen ring(c.focus(), 2);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawPath(Paint::capsule(s.adjusted(-2, -2, 2, 2)));
        p.setPen(Qt::NoPen);
    }
    const QRectF thumb = thumbRect();
    // The shadow is drawn before the thumb so that the thumb covers all but its soft edge.
    Paint::drawShadow(p, thumb,
        {Paint::withOpacity(c.block(&ColorScheme::shadow), 0.18), 1.5, QPointF(0, 1), thumb.height() / 2});
    p.setBrush(Paint::mix(c.block(&ColorScheme::raised), c.block(&ColorScheme::onAccent), t));
    p.drawEllipse(thumb);
}

} // namespace tarnu
