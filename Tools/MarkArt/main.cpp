// tarnu-markart: draws the product mark images "mark.png" (light) and "mark-dark.png" (dark) from
// the palette, into the resources folder or the folder given.
//   tarnu-markart [FOLDER]
// The mark: a rounded square in interactiveAccent carrying three stacked bars in onAccent, each shorter
// than the one above, like ideas ordered in a space.
#include "TarnuCore/Tokens.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QColor rgb(quint32 v)
{
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

QImage draw(const tarnu::ColorScheme &palette, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, s, s), s * 0.28, s * 0.28);
    p.fillPath(square, rgb(palette.interactiveAccent));

    // Three bars, left-aligned on a common edge, each 70 % of the one above.
    const qreal barHeight = s * 0.12;
    const qreal gap = s * 0.075;
    const qreal left = s * 0.24;
    const qreal widths[] = {s * 0.52, s * 0.36, s * 0.22};
    const qreal total = 3 * barHeight + 2 * gap;
    qreal y = (s - total) / 2;
    for (int i = 0; i < 3; ++i) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(left, y, widths[i], barHeight), barHeight / 2, barHeight / 2);
        QColor c = rgb(palette.onAccent);
        c.setAlphaF(i == 0 ? 1.0 : (i == 1 ? 0.78 : 0.56));
        p.fillPath(bar, c);
        y += barHeight + gap;
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TARNU_SOURCE_DIR "/resources");
    QDir().mkpath(folder);
    const int side = 256;
    const bool ok = draw(tarnu::Tokens::light, side).save(folder + QStringLiteral("/mark.png"))
        && draw(tarnu::Tokens::dark, side).save(folder + QStringLiteral("/mark-dark.png"));
    if (!ok) {
        std::fprintf(stderr, "tarnu-markart: cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
