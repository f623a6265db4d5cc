// The one place custom painting mirrors for right-to-left layouts.
#pragma once

#include <QRectF>

class QWidget;

namespace tarnu::Paint {

// `r` laid out left to right inside a box `width` wide, mirrored when `rtl`.
inline QRectF mirrored(const QRectF &r, qreal width, bool rtl)
{
    if (!rtl)
        return r;
    return QRectF(width - r.x() - r.width(), r.y(), r.width(), r.height());
}

inline qreal mirroredX(qreal x, qreal width, bool rtl)
{
    return rtl ? width - x : x;
}

} // namespace tarnu::Paint
