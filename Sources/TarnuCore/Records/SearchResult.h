// One result of the server's search ("results" of a search page): a space, an idea or a block
// matching the query, with the texts that show where it lives.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnu {

struct SearchResult {
    // "kind" as sent: "space", "idea", or anything else (a block).
    std::optional<QString> kind;
    std::optional<QString> spaceId;
    std::optional<QString> ideaId;
    std::optional<QString> blockId;
    // The matching text, the space's topic and, for a block, its idea's title.
    std::optional<QString> snippet;
    std::optional<QString> spaceTopic;
    std::optional<QString> ideaTitle;

    bool isSpace() const { return kind == QLatin1String("space"); }
    bool isIdea() const { return kind == QLatin1String("idea"); }
    // The most precise id the result names: its block, else its idea, else its space.
    std::optional<QString> target() const;

    // Each member counts only when it is a string.
    static SearchResult read(const JSON &result);
    // The elements of the page's "results" array, in the server's order; an element that is no
    // object reads as a result naming nothing. No array gives no results.
    static QList<SearchResult> readPage(const JSON &page);
};

} // namespace tarnu
