// What a block card's header shows for a block's type, as its row in BlockKinds gives it: the
// accent dot's colour and the kind label's copy key. Type texts are compared exactly; an unknown
// type shares the link's dot and the timer's label.
#pragma once

#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Tokens.h"

#include <QString>

namespace tarnu::BlockLook {

using PaletteColor = quint32 ColorScheme::*;

// The header dot's palette entry for a block of `type` with `content`.
PaletteColor accent(const QString &type, const JSON &content);
// The copy key of the header's kind label; a comment of a category other than the composer's four
// takes the plain comment's label.
QString labelKey(const QString &type, const JSON &content);
// The first words of what the block says (its text, question, title, address or file name), on
// one line and cut short, by which readers tell cards of the same kind and author apart; empty
// when it says nothing.
QString ownWords(const JSON &content);
// How many characters of them readers get.
inline constexpr int kOwnWordsLimit = 60;
// A "highlight" block whose content's "status" is "final".
bool isFinalDecision(const JSON &block);

// The header row: dot, kind label, a flexible space, then the byline (avatar, author's name and a
// middle dot), the age and the menu button, 8 apart.
inline constexpr qreal kHeaderSpacing = 8;
inline constexpr qreal kHeaderDot = 7;
inline constexpr qreal kHeaderAvatar = 16;
inline constexpr qreal kHeaderMenu = 24;
// Below this much room the author's name is left out rather than cut to an ellipsis alone.
inline constexpr qreal kHeaderMinAuthor = 28;

// The whole widths of the header's texts.
struct HeaderParts {
    qreal label = 0;
    qreal author = 0;
    qreal separator = 0;
    qreal time = 0;
};
// What each text gets of the header's width.
struct HeaderWidths {
    qreal label = 0;
    qreal author = 0;
    qreal time = 0;
    // Whether the byline shows at all.
    bool byline = true;
    friend bool operator==(const HeaderWidths &, const HeaderWidths &) = default;
};
// Divides a header `width` wide: the kind label and the age always keep their whole width, and the
// author's name gives way first, elided at its own end; with too little room for a few letters of
// it, the byline is left out.
HeaderWidths divideHeader(qreal width, const HeaderParts &parts);
// The narrowest header that shows the kind label and the age whole.
qreal headerMinimum(const HeaderParts &parts);

} // namespace tarnu::BlockLook
