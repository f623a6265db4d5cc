/*
 * Skeleton paints a placeholder rounded bar whose opacity runs a Loop between 1 and kDimmed while
 * the widget is shown. Its height is always fixed. Its width is fixed when given and expands
 * otherwise. SkeletonRows stacks count rows built from these bars: an optional round avatar and
 * two text bars. Their widths come from a five-entry cycle, so neighbouring rows differ.
 */
#include "Tarnu/Kit/Skeleton.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

Skeleton::Skeleton(Shape shape, QWidget *parent)
    : QWidget(parent)
    , m_width(shape.width)
    , m_height(std::max<qreal>(0, shape.height))
    , m_radius(std::max<qreal>(0, shape.radius))
    , m_breath(
          {.from = 1, .to = kDimmed, .halfPeriod = kHalfPeriod, .curve = Ease::InOut, .delay = 0, .rest = 1})
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A shape that stands in for text still to come: nothing to read.
    Accessible::setDecorative(this);
    // Rounded up, so a 9.5 height makes a 10-pixel widget.
    setFixedHeight(int(std::ceil(m_height)));
    if (m_width) {
        // A negative width clamps to 0.
        setFixedWidth(int(std::ceil(std::max<qreal>(0, *m_width))));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_breath.setOnStep([this] { update(); });
    Kit::follow(this);
}

QSize Skeleton::sizeHint() const
{
    // Without a width the hint asks for none, and the expanding policy takes whatever the layout
    // gives.
    return {m_width ? int(std::ceil(*m_width)) : 0, int(std::ceil(m_height))};
}

void Skeleton::showEvent(QShowEvent *)
{
    // Each block breathes from the moment it is shown, so blocks shown apart breathe apart.
    m_breath.start();
}

void Skeleton::hideEvent(QHideEvent *)
{
    m_breath.stop();
}

void Skeleton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_breath.value());
    // The bar never exceeds the widget: a 210 bar in a 180-wide widget paints 180.
    const qreal w = m_width ? std::min<qreal>(*m_width, width()) : width();
    const QRectF r = Paint::mirrored(QRectF(0, 0, w, m_height), width(), isRightToLeft());
    Paint::fillContinuous(p, r, m_radius, Kit::color(&ColorScheme::fillStrong));
}

std::pair<qreal, qreal> SkeletonRows::barWidths(int n)
{
    static constexpr std::pair<qreal, qreal> kWidths[]
        = {{210, 120}, {160, 90}, {240, 140}, {180, 100}, {200, 110}};
    // The double modulo keeps negative n in range: −1 gives 4 ({200, 110}), and 7 gives 2 ({240,
    // 140}).
    return kWidths[((n % 5) + 5) % 5];
}

SkeletonRows::SkeletonRows(Options options, QWidget *parent)
    : QWidget(parent)
    , m_count(std::max(0, options.count))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int n = 0; n < m_count; ++n) {
        auto *row = new QHBoxLayout;
        // Each row is 12 above and below its content; two bars with their 7 gap make 27 of
        // content.
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        if (options.avatar)
            row->addWidget(new Skeleton({.width = 28, .height = 28, .radius = 14}), 0, Qt::AlignVCenter);
        auto *bars = new QVBoxLayout;
        bars->setSpacing(7);
        const auto [first, second] = barWidths(n);
        // Leading alignment keeps each bar at its natural width instead of stretching it across
        // the column.
        bars->addWidget(new Skeleton({.width = first, .height = 11, .radius = 5}), 0, Qt::AlignLeading);
        bars->addWidget(new Skeleton({.width = second, .height = 9, .radius = 5}), 0, Qt::AlignLeading);
        row->addLayout(bars);
        // The trailing stretch keeps the avatar and bars packed at the leading side.
        row->addStretch(1);
        column->addLayout(row);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace tarnu
