// Every block kind this client knows, one row each: the record's type, the body that shows it, the
// header's accent dot and kind label, and, for a kind people add from the add-block menu, that
// menu's kind. A type with no row (one this client does not know) shows the card's header alone,
// with the link's dot and the timer's label.
//
// A new kind touches: its reader and content builder in TarnuCore/Records/Block, its body
// (Blocks/<Kind>Body), one row here, its accent colour in the tokens and its label in the copy;
// a kind people add also gets its NewBlockKind (Router.h) and its form (AddBlock/AddBlockForm and
// the sheet's fields).
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Navigation/Router.h"
#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Tokens.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnu {

struct BlockKind {
    using PaletteColor = quint32 ColorScheme::*;

    // The record's "type", compared exactly.
    QString type;
    // The body under the header; null shows the header alone.
    BlockBodies::Maker body;
    // The header dot's palette entry, read from the block's content.
    PaletteColor (*accent)(const JSON &content) = nullptr;
    // The copy key of the header's kind label, read from the block's content.
    QString (*labelKey)(const JSON &content) = nullptr;
    // The add-block menu's kind for this type; absent when people cannot add it from there.
    std::optional<NewBlockKind> adds = std::nullopt;
};

namespace BlockKinds {

// Every kind, in no particular order.
const QList<BlockKind> &all();
// The row of `type`; null for a type this client does not know.
const BlockKind *of(const QString &type);

} // namespace BlockKinds

} // namespace tarnu
