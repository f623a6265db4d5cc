// The font rule: how a named text style (TextStyle.h), Latin or Arabic, becomes a face, a size, line
// spacing and letter spacing; these are the forms the kit's text views take it in.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

#include "Tarnu/Kit/TextStyle.h"

namespace tarnu {

// The face that draws weight `w`: up to 699 Regular, 700–799 Bold, 800–899 ExtraBold, from 900 Black.
QString faceForWeight(int w);

// The rule on any widget (a field, a label of another kit view): its font, with the tracking.
// Line spacing is for views that lay out their own lines (Txt); the returned style carries it.
TypeStyle applyType(QWidget *widget, const TextStyle &style, bool arabic = false);

} // namespace tarnu
