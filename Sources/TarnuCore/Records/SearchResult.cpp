/*
 * Turns one page of search results into SearchResult values, each member kept only when it is a
 * string, and picks the id a result points to. readPage calls read once per element of the page's
 * "results" array.
 */
#include "TarnuCore/Records/SearchResult.h"

#include "TarnuCore/Records/Member.h"

namespace tarnu {

std::optional<QString> SearchResult::target() const
{
    // Checked from most to least precise: a block result that also names its idea and space
    // targets the block; a result naming none of the three targets nothing.
    if (blockId)
        return blockId;
    if (ideaId)
        return ideaId;
    return spaceId;
}

SearchResult SearchResult::read(const JSON &result)
{
    SearchResult r;
    r.kind = Records::text(result, "kind");
    r.spaceId = Records::text(result, "spaceId");
    r.ideaId = Records::text(result, "ideaId");
    r.blockId = Records::text(result, "blockId");
    r.snippet = Records::text(result, "snippet");
    r.spaceTopic = Records::text(result, "spaceTopic");
    r.ideaTitle = Records::text(result, "ideaTitle");
    return r;
}

QList<SearchResult> SearchResult::readPage(const JSON &page)
{
    const JSON list = Records::member(page, "results", JSON::Kind::Array);
    QList<SearchResult> results;
    // Reserving the array's size avoids regrowth while the elements are read in the server's
    // order.
    results.reserve(list.size());
    for (const JSON &element : list)
        results.append(read(element));
    return results;
}

} // namespace tarnu
