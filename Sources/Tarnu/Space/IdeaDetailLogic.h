// What the idea detail shows, decided from its records and its two query results on every
// redraw: the body or the description, the blocks' look and the composer area.
#pragma once

#include "TarnuCore/Body/BodyDoc.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnu::IdeaDetailLogic {

// The slot between the title and the author row.
struct BodyContent {
    enum class Kind {
        rich, // the parsed body, even with no nodes (then nothing shows, not the description)
        description, // the plain description
        loading, // the body has not arrived and there is no description
        none,
    };
    Kind kind = Kind::none;
    QList<JSON> nodes; // rich
    QString description; // description
    bool operator==(const BodyContent &) const = default;
};

// `bodies`: the result of "ideas:getBodiesByIdeas" (absent while loading). Only element 0 is read,
// and of it only a string "bodyJson"; a text that is not JSON counts as no body.
BodyContent bodyContent(const std::optional<JSON> &bodies, const JSON &idea);
// The same choice from a body already parsed (`parsed` absent: no body text, or not JSON);
// `loaded`: the bodies query has a result.
BodyContent bodyContent(const std::optional<BodyDoc> &parsed, bool loaded, const JSON &idea);

// The body text of a bodies result when there is one to parse: element 0's "bodyJson" string.
std::optional<QString> bodyJson(const std::optional<JSON> &bodies);

enum class BlocksLook {
    loading, // no result yet: two placeholder cards
    cards, // a non-empty array: one card per block, in the order received
    none, // an empty array or anything else: nothing at all
};
BlocksLook blocksLook(const std::optional<JSON> &blocks);
// The block records to show, in the server's order; empty unless the look is `cards`.
QList<JSON> blockList(const std::optional<JSON> &blocks);

// Who gets the composer, and under it the add-block button.
struct ComposerArea {
    bool composer = false;
    bool addBlock = false;
    bool operator==(const ComposerArea &) const = default;
};
ComposerArea composerArea(const JSON &room);

// "mac.slide" with n = the idea's position, in Latin digits in both languages.
QString positionText(const Copy &copy, int index);
// The idea's title when it has at least one character (spaces count), else the add-title text.
QString titleText(const Copy &copy, const JSON &idea);

} // namespace tarnu::IdeaDetailLogic
