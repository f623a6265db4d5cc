// What a block card's header shows for a block's type, as its row in BlockKinds gives it: the
// accent dot's colour and the kind label's copy key. Type texts are compared exactly; an unknown
// type shares the link's dot and the timer's label.
#pragma once

#include "TarnuCore/JSON.h"
#include "TarnuCore/Tokens.generated.h"

#include <QString>

namespace tarnu::BlockLook {

using PaletteColor = quint32 ColorScheme::*;

// The header dot's palette entry for a block of `type` with `content`.
PaletteColor accent(const QString &type, const JSON &content);
// The copy key of the header's kind label; a comment of a category other than the composer's four
// takes the plain comment's label.
QString labelKey(const QString &type, const JSON &content);
// A "highlight" block whose content's "status" is "final".
bool isFinalDecision(const JSON &block);

} // namespace tarnu::BlockLook
