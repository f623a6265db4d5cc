/*
 * Takes one fixed snapshot at construction: a smoothing painter, the palette, the direction and
 * the size for this paint.
 */
#include "Tarnu/Kit/RowPaint.h"

#include <QWidget>

#include "Tarnu/Kit/Environment.h"

namespace tarnu {

RowPaint::RowPaint(QWidget *row)
    : painter(row)
    , colors(Kit::colors())
    , rtl(row->isRightToLeft())
    , width(row->width())
    , height(row->height())
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace tarnu
