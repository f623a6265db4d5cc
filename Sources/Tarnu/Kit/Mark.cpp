/*
 * Draws the bundled mark image for the current scheme, fitted and centred in a square of side
 * m_size. When no image loads, it fills a rounded square in the accent colour instead. The image
 * is looked up again on every paint, so a scheme change shows on the next repaint. drawsImage
 * makes the same lookup, so its answer matches what the next paint shows.
 */
#include "Tarnu/Kit/Mark.h"

#include "Tarnu/Base/Resources.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Shapes.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace tarnu {

namespace {

// Read from the resources each time the mark is drawn: it is small and drawn rarely.
QImage loadImage(bool dark)
{
    // An empty path means no such resource, and the null image returned then sends both paintEvent
    // and drawsImage to the fallback.
    const QString file = Resources::path(Mark::imageName(dark) + QStringLiteral(".png"));
    if (file.isEmpty())
        return {};
    return QImageReader(file).read();
}

} // namespace

Mark::Mark(Size size, QWidget *parent)
    : QWidget(parent)
    , m_size(size.side)
{
    // Rounded up so a fractional side never clips the square: 27.5 gives a 28 × 28 widget.
    const int side = int(std::ceil(m_size));
    setFixedSize(side, side);
    Kit::follow(this);
}

QString Mark::imageName(bool dark)
{
    return dark ? QStringLiteral("mark-dark") : QStringLiteral("mark");
}

bool Mark::drawsImage() const
{
    return !loadImage(Kit::colors().isDark()).isNull();
}

QSize Mark::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void Mark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);
    const QImage image = loadImage(Kit::colors().isDark());
    if (!image.isNull()) {
        // Fitted inside the square, aspect ratio kept.
        QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        // Centred in the box: a 400 × 200 image in a 48 box fits as 48 × 24, placed at y = 24 − 12
        // = 12.
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
            fitted.width(), fitted.height());
        p.drawImage(target, image);
        return;
    }
    // The corner radius scales with the size: 48 gives 0.28 × 48 = 13.44.
    Paint::fillContinuous(p, box, cornerRadius(m_size), Kit::color(&ColorScheme::interactiveAccent));
}

} // namespace tarnu
