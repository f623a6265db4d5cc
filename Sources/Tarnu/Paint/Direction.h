// The one place custom painting mirrors for right-to-left layouts.
#pragma once

#include <QRectF>
#include <Qt>

class QWidget;

namespace tarnu::Paint {

// `r` laid out left to right inside a box `width` wide, mirrored when `rtl`.
inline QRectF mirrored(const QRectF &r, qreal width, bool rtl)
{
    if (!rtl)
        return r;
    return QRectF(width - r.x() - r.width(), r.y(), r.width(), r.height());
}

// The text alignment of the leading edge, as a side of the rectangle. Absolute, because the
// painter of a right-to-left widget would otherwise swap left and right once more.
inline int leadingAlignment(bool rtl)
{
    return int(Qt::AlignAbsolute) | int(rtl ? Qt::AlignRight : Qt::AlignLeft);
}

inline qreal mirroredX(qreal x, qreal width, bool rtl)
{
    return rtl ? width - x : x;
}

} // namespace tarnu::Paint
