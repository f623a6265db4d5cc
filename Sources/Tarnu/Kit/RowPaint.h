// What a custom-painted row's paintEvent starts with: a painter on the row that smooths shapes and
// text, the palette of the current appearance, the row's direction and its size.
//
//     RowPaint paint(this);
//     auto &[p, c, rtl, w, h] = paint;
#pragma once

#include <QPainter>

class QWidget;

namespace tarnu {

struct Colors;

struct RowPaint {
    explicit RowPaint(QWidget *row);

    QPainter painter;
    const Colors &colors;
    const bool rtl;
    const qreal width;
    const qreal height;
};

} // namespace tarnu
