// The font rule: how a type role (with an optional weight, Latin or Arabic) becomes a face, a
// size, line spacing and letter spacing. Every text in the type scale goes through it.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

#include <optional>

#include "TarnuCore/Tokens.generated.h"

namespace tarnu {

struct TypeStyle {
    QString face; // "Zain-Regular", "Zain-Bold", "Zain-ExtraBold" or "Zain-Black"
    double size = 0; // desktop size (macSize of the role's size), device-independent pixels
    double lineSpacing = 0; // extra space between lines
    double tracking = 0; // letter spacing added after each character
    QFont font; // the face at `size`, with `tracking` applied
};

// The face that draws weight `w`: up to 699 Regular, 700–799 Bold, 800–899 ExtraBold, from 900 Black.
QString faceForWeight(int w);

TypeStyle typeStyle(const TypeRole &role, std::optional<int> weight = std::nullopt, bool arabic = false);

// The rule on any widget (a field, a label of another kit view): its font, with the tracking.
// Line spacing is for views that lay out their own lines (Txt); the returned style carries it.
TypeStyle applyType(
    QWidget *widget, const TypeRole &role, std::optional<int> weight = std::nullopt, bool arabic = false);

} // namespace tarnu
