// What every kit view reads while painting: the current colours and whether the Arabic variant of
// the type rule applies, and the one call that keeps a view redrawn when either changes.
#pragma once

#include <QColor>

#include <functional>

#include "Tarnu/Base/Theme.h"

class QObject;
class QWidget;

namespace tarnu::Kit {

// The palette of the current appearance.
const Colors &colors();
inline QColor color(quint32 ColorScheme::*name)
{
    return colors().block(name);
}

// Whether the language (Language.locale) is Arabic: the Arabic line heights, no tracking,
// no upper-casing. The layout direction comes with it through Appearance.
bool arabic();

// Repaints `w` whenever the palette changes, and runs `relayout` (default: updateGeometry and
// repaint) whenever the language or the widget's own layout direction changes. The connections
// end with the widget.
void follow(QWidget *w, std::function<void()> relayout = {});
// Runs `run` whenever the palette the kit draws with changes, for a view that keeps colours of
// its own (laid-out text, a style sheet); the connection ends with `receiver`.
void followPalette(QObject *receiver, std::function<void()> run);

} // namespace tarnu::Kit
