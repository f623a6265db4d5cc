// Text written by people (titles, names) shown inside the interface: in its own direction, taken
// from its first strong letter, aligned to the interface's leading edge and elided at its own end.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tarnu {

class Txt;

namespace UserText {

// The text's own direction: right to left when its first strong letter is.
Qt::LayoutDirection direction(const QString &text);

// One line of `text` in `box`, elided at the text's own end, vertically centred, from the
// interface's leading edge (`interfaceRtl`).
void paintLine(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
    bool interfaceRtl);

// Sets a Txt to show `text` in its own direction while keeping it at the interface's leading edge.
void show(Txt *label, const QString &text, Qt::LayoutDirection interfaceDirection);

} // namespace UserText

} // namespace tarnu
