// The symbols the design names ("magnifyingglass", "sidebar.leading", "checkmark.circle.fill"…),
// drawn from the bundled line icons or from our own shapes, tinted at paint time and cached.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace tarnu::Symbols {

// Stroke weight, as the design's symbol font weights.
enum class Weight { Regular, Medium, Semibold, Bold };

bool contains(const QString &name);
QStringList names();
// Symbols that point along the reading direction ("sidebar.leading", "arrow.up.forward",
// "return"…) are drawn mirrored in right-to-left layouts. "chevron.left" and "chevron.right"
// are not: screens pick the one they mean for each language.
bool isDirectional(const QString &name);

// Side of the square that a symbol "in the system font at `pointSize`" takes.
qreal boxSide(qreal pointSize);

// The tinted image, boxSide(pointSize) square, at device pixel ratio `dpr`. Unknown names and
// missing icon files give a null pixmap (nothing is drawn).
QPixmap pixmap(const QString &name, qreal pointSize, const QColor &color, qreal dpr,
    Weight weight = Weight::Regular, bool rightToLeft = false);

// Draws the symbol centred in `box`.
void paint(QPainter &p, const QRectF &box, const QString &name, qreal pointSize, const QColor &color,
    Weight weight = Weight::Regular, bool rightToLeft = false);

// Where the icon files are read from: the resources' "icons" folder unless set (tests).
QString iconDirectory();
void setIconDirectory(const QString &dir);

} // namespace tarnu::Symbols
