/*
 * Pure decisions for the idea detail, made from its records and query results: a parsed rich body
 * wins, then the idea's description, then loading or none depending on whether the bodies query
 * has answered at all.
 */
#include "Tarnu/Space/IdeaDetailLogic.h"

#include "TarnuCore/Body/BodyDoc.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Member.h"
#include "TarnuCore/Records/Room.h"

namespace tarnu::IdeaDetailLogic {

std::optional<QString> bodyJson(const std::optional<JSON> &bodies)
{
    // An empty array gives no body text just as a query still loading does; the two are told apart
    // only by the `loaded` flag passed on below.
    if (!bodies || !bodies->isArray() || bodies->size() < 1)
        return std::nullopt;
    const JSON first = bodies->at(0);
    if (!first.isObject())
        return std::nullopt;
    return Records::text(first, "bodyJson");
}

BodyContent bodyContent(const std::optional<JSON> &bodies, const JSON &idea)
{
    const std::optional<QString> text = bodyJson(bodies);
    // For example, a result whose text is not JSON, for an idea with no description, gives none
    // rather than loading, because the query has answered.
    return bodyContent(text ? BodyDoc::parse(*text) : std::nullopt, bodies.has_value(), idea);
}

BodyContent bodyContent(const std::optional<BodyDoc> &parsed, bool loaded, const JSON &idea)
{
    BodyContent out;
    if (parsed) {
        out.kind = BodyContent::Kind::rich;
        out.nodes = parsed->nodes;
        return out;
    }
    const QString description = Idea::description(idea);
    if (!description.isEmpty()) {
        out.kind = BodyContent::Kind::description;
        out.description = description;
        return out;
    }
    out.kind = loaded ? BodyContent::Kind::none : BodyContent::Kind::loading;
    return out;
}

BlocksLook blocksLook(const std::optional<JSON> &blocks)
{
    if (!blocks)
        return BlocksLook::loading;
    return blocks->isArray() && blocks->size() > 0 ? BlocksLook::cards : BlocksLook::none;
}

QList<JSON> blockList(const std::optional<JSON> &blocks)
{
    if (blocksLook(blocks) != BlocksLook::cards)
        return {};
    QList<JSON> out;
    out.reserve(blocks->size());
    for (qsizetype i = 0; i < blocks->size(); ++i)
        out << blocks->at(i);
    return out;
}

ComposerArea composerArea(const JSON &room)
{
    const bool comment = Room::canComment(room);
    // addBlock needs both rights, so a room that allows editing but not commenting gets neither
    // the composer nor the add-block slot.
    return {comment, comment && Room::canEdit(room)};
}

QString positionText(const Copy &copy, int index)
{
    return Copy::fill(copy[u"mac.slide"], {{QStringLiteral("n"), copy.number(index)}});
}

QString titleText(const Copy &copy, const JSON &idea)
{
    const std::optional<QString> title = Idea::title(idea);
    return title && !title->isEmpty() ? *title : copy[u"t.ideaEditor.addTitle"];
}

} // namespace tarnu::IdeaDetailLogic
