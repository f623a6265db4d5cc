/*
 * Animates three dots, each driven by its own Loop that moves its opacity between kDim and 1.
 * Their start delays are staggered, so the dots rise one after another. Every step of a loop
 * repaints the widget. The loops run only while the widget is shown, and paintEvent reads each
 * loop's value as that dot's opacity.
 */
#include "Tarnu/Kit/Pulse.h"

#include "Tarnu/Kit/Environment.h"

#include <QPainter>

namespace tarnu {

Pulse::Pulse(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 0; i < 3; ++i) {
        // Delays are 0, 0.18 and 0.36, which offsets the three waves.
        m_dots[i] = std::make_unique<Loop>(Loop::Spec {.from = kDim,
            .to = 1,
            .halfPeriod = kHalfPeriod,
            .curve = Ease::InOut,
            .delay = i * kStagger,
            .rest = 1});
        m_dots[i]->setOnStep([this] { update(); });
    }
    // 3 × 5 + 2 × 5 = 25 wide by 5 high.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("…"));
    Kit::follow(this);
}

QSize Pulse::sizeHint() const
{
    return {int(3 * kDot + 2 * kGap), int(kDot)};
}

qreal Pulse::dotOpacity(int i) const
{
    // Out-of-range indices read as fully transparent instead of touching the array.
    return (i >= 0 && i < 3) ? m_dots[i]->value() : 0;
}

bool Pulse::breathing() const
{
    // The first dot stands for all three, since show and hide start and stop them together.
    return m_dots[0]->running();
}

void Pulse::showEvent(QShowEvent *)
{
    for (auto &d : m_dots)
        d->start();
}

void Pulse::hideEvent(QHideEvent *)
{
    for (auto &d : m_dots)
        d->stop();
}

void Pulse::paintEvent(QPaintEvent *)
{
    //  ● ● ●   5 × 5, 5 apart, inkMuted at each dot's opacity (first dot on the leading side)
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor ink = Kit::color(&ColorScheme::inkMuted);
    // Dots sit vertically centred if the widget is ever taller than one dot.
    const qreal y = (height() - kDot) / 2;
    for (int i = 0; i < 3; ++i) {
        // In right-to-left layouts dot 0 takes slot 2 at x = 2 × (5 + 5) = 20, so the first dot
        // stays on the leading side.
        const int slot = isRightToLeft() ? 2 - i : i;
        p.setOpacity(m_dots[i]->value());
        p.setBrush(ink);
        p.drawEllipse(QRectF(slot * (kDot + kGap), y, kDot, kDot));
    }
}

} // namespace tarnu
