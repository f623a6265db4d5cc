// An anchor: the widget a menu or tooltip is placed against, held weakly. When the widget goes
// away the anchor is empty, and whatever was to be shown against it is not shown.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tarnu {

using AnchorBox = QPointer<QWidget>;

// The anchor's rectangle in global coordinates; empty when the widget is gone or hidden.
inline QRect anchorRect(const AnchorBox &box)
{
    if (!box || !box->isVisible())
        return {};
    return QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
}

} // namespace tarnu
