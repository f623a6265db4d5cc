// ideas: the ideas of a space in their order, their rich-text bodies, and the writes of the space
// screen: create, move, status, trash and restore. Every write needs the edit right.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"
#include "sync/Wire.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace tarnu::devserver {

namespace {

using namespace model;

// Serves the space screen's ideas: a listing in their order, the rich-text bodies of the listed
// ideas, and the writes that create, move, set status, trash and restore them. Reads return empty
// results, not errors, to non-members, while each write checks the idea or space first and then
// calls requireEditor before changing anything. Order is a numeric field on each idea: create
// appends after the highest order in the space, and move rewrites the orders of the listed ideas
// as 1, 2, 3 through renumber. Trashing only sets removedAt and removedBy and leaves the order
// alone. kStatuses is the full set that setStatus accepts.
const QStringList kStatuses {
    QStringLiteral("open"), QStringLiteral("exploring"), QStringLiteral("decided"), QStringLiteral("parked")};

// The idea as a list shows it: the stored row without its body and its bookkeeping.
QJsonObject ideaRecord(QJsonObject idea)
{
    // The idea arrives by value, so stripping these fields does not touch the stored row.
    for (const QString &member : {QStringLiteral("body"), QStringLiteral("bodyJson"),
             QStringLiteral("removedAt"), QStringLiteral("removedBy"), QStringLiteral("clientKey")})
        idea.remove(member);
    return idea;
}

// The body as the text the client parses: stored either as a document or as text already.
QJsonValue bodyText(const QJsonObject &idea)
{
    // A stored text body wins. Otherwise a document body is turned into compact JSON text.
    const QJsonValue text = idea.value(QStringLiteral("bodyJson"));
    if (text.isString())
        return text;
    const QJsonValue document = idea.value(QStringLiteral("body"));
    if (document.isObject() || document.isArray())
        return QString::fromUtf8(compactJson(document));
    // Undefined means "no body", and the caller skips such ideas.
    return QJsonValue::Undefined;
}

QString spaceOf(const QJsonObject &idea)
{
    // An idea without spaceId gives an empty string.
    return idea.value(QStringLiteral("spaceId")).toString();
}

// Writes the given order (ids of the space's listed ideas) as orders 1, 2, 3 …
void renumber(DataSet &db, const QList<QString> &ids)
{
    // Positions start at 1. Rows whose ids are not listed keep their old order, which is how a
    // trashed idea keeps its number for a restore.
    QHash<QString, int> position;
    for (qsizetype i = 0; i < ids.size(); ++i)
        position.insert(ids.at(i), int(i) + 1);
    // One pass over the whole ideas table with a hash lookup, rather than one search per id.
    for (QJsonObject &row : db.table(kIdeas)) {
        const auto it = position.constFind(row.value(QStringLiteral("_id")).toString());
        if (it != position.constEnd())
            row.insert(QStringLiteral("order"), double(*it));
    }
}

[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    // The space's ideas in its order; an empty list for anyone who is not a member.
    registry.add({QStringLiteral("ideas:getBySpace"), FunctionKind::Query,
        {{QStringLiteral("spaceId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QString spaceId = argText(args, QStringLiteral("spaceId"));
            QJsonArray result;
            // A non-member gets an empty array, so the answer does not show whether the space
            // exists.
            if (!rightsIn(context.db, spaceId, context.userId).member())
                return result;
            for (const QJsonObject &idea : ideasOf(context.db, spaceId))
                result.append(ideaRecord(idea));
            return result;
        }});

    // {"ideaId", "bodyJson"} for each asked idea that has a body and that the caller may read, in
    // the order asked; ideas without a body have no record.
    registry.add({QStringLiteral("ideas:getBodiesByIdeas"), FunctionKind::Query,
        {{QStringLiteral("ideaIds"), ArgType::StringArray}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonArray result;
            // Missing, trashed or unreadable ideas are skipped without error, and an id asked
            // twice yields two records.
            for (const QString &ideaId : argTexts(args, QStringLiteral("ideaIds"))) {
                const QJsonObject *idea = context.db.find(kIdeas, ideaId);
                if (!idea || isSet(*idea, QStringLiteral("removedAt"))
                    || !rightsIn(context.db, spaceOf(*idea), context.userId).member())
                    continue;
                const QJsonValue text = bodyText(*idea);
                if (text.isUndefined())
                    continue;
                result.append(QJsonObject {{QStringLiteral("_id"), ideaId},
                    {QStringLiteral("ideaId"), ideaId}, {QStringLiteral("bodyJson"), text}});
            }
            return result;
        }});

    // Answers the new idea's id. A repeated client key answers the idea it already made.
    registry.add({QStringLiteral("ideas:create"), FunctionKind::Mutation,
        {{QStringLiteral("spaceId"), ArgType::String}, {QStringLiteral("title"), ArgType::String},
            {QStringLiteral("clientKey"), ArgType::String, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QString spaceId = argText(args, QStringLiteral("spaceId"));
            requireEditor(context, spaceId);
            const QString clientKey = argText(args, QStringLiteral("clientKey"));
            // The key is matched together with the author, across every space. The matching idea's
            // id is returned before any order is computed or any row is written.
            if (!clientKey.isEmpty()) {
                for (const QJsonObject &idea : context.db.rows(kIdeas)) {
                    if (idea.value(QStringLiteral("clientKey")).toString() == clientKey
                        && idea.value(QStringLiteral("authorId")).toString() == context.userId)
                        return idea.value(QStringLiteral("_id"));
                }
            }
            // The highest order in the space counts trashed ideas too. Orders 1, 2 and 5 give 6,
            // and an empty space gives 1.
            double order = 0;
            for (const QJsonObject &idea : context.db.rows(kIdeas)) {
                if (spaceOf(idea) == spaceId)
                    order = std::max(order, idea.value(QStringLiteral("order")).toDouble());
            }
            const QJsonObject author = person(context.db, context.userId);
            QJsonObject idea {{QStringLiteral("spaceId"), spaceId},
                {QStringLiteral("title"), argText(args, QStringLiteral("title")).trimmed()},
                {QStringLiteral("status"), QStringLiteral("open")}, {QStringLiteral("order"), order + 1},
                {QStringLiteral("authorId"), context.userId},
                {QStringLiteral("authorName"), author.value(QStringLiteral("name"))},
                {QStringLiteral("authorImageUrl"), author.value(QStringLiteral("imageUrl"))},
                {QStringLiteral("createdAt"), double(context.now)}};
            if (!clientKey.isEmpty())
                idea.insert(QStringLiteral("clientKey"), clientKey);
            const QString id = context.db.insert(kIdeas, idea);
            // touchActivity runs after the insert.
            touchActivity(context, spaceId);
            return id;
        }});

    // Places the idea just before "beforeId" or just after "afterId" (exactly one of them), both
    // listed ideas of the same space.
    registry.add({QStringLiteral("ideas:move"), FunctionKind::Mutation,
        {{QStringLiteral("ideaId"), ArgType::String}, {QStringLiteral("beforeId"), ArgType::String, true},
            {QStringLiteral("afterId"), ArgType::String, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QString ideaId = argText(args, QStringLiteral("ideaId"));
            const bool before = args.contains(QStringLiteral("beforeId"));
            // Presence decides, not value: giving both keys or neither is rejected.
            if (before == args.contains(QStringLiteral("afterId")))
                throw FunctionError(QStringLiteral("Give exactly one of beforeId and afterId"));
            const QString anchorId
                = argText(args, before ? QStringLiteral("beforeId") : QStringLiteral("afterId"));
            // The idea is looked up before the edit right is checked, so an unknown id fails
            // first.
            const QString spaceId = spaceOf(requireIdea(context.db, ideaId));
            requireEditor(context, spaceId);
            if (anchorId == ideaId)
                throw FunctionError(QStringLiteral("An idea cannot move next to itself"));
            QList<QString> ids;
            // The list from ideasOf without the moved idea, into which it is reinserted.
            for (const QJsonObject &idea : ideasOf(context.db, spaceId)) {
                const QString id = idea.value(QStringLiteral("_id")).toString();
                if (id != ideaId)
                    ids.append(id);
            }
            // An anchor missing from this list, such as one from another space, is rejected.
            const qsizetype anchor = ids.indexOf(anchorId);
            if (anchor < 0)
                throw FunctionError(QStringLiteral("The idea to move next to is not in this space"));
            // With A, B, C, D, moving D before B works on A, B, C: the anchor is at 1, the insert
            // gives A, D, B, C, and the new orders are 1 to 4. With afterId B, the insert is at 2,
            // giving A, B, D, C.
            ids.insert(before ? anchor : anchor + 1, ideaId);
            renumber(context.db, ids);
            touchActivity(context, spaceId);
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("ideas:setStatus"), FunctionKind::Mutation,
        {{QStringLiteral("ideaId"), ArgType::String}, {QStringLiteral("status"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &idea = requireIdea(context.db, argText(args, QStringLiteral("ideaId")));
            const QString spaceId = spaceOf(idea);
            requireEditor(context, spaceId);
            const QString status = argText(args, QStringLiteral("status"));
            // The status is checked only after the edit right.
            if (!kStatuses.contains(status))
                throw FunctionError(QStringLiteral("Unknown status: %1").arg(status));
            idea.insert(QStringLiteral("status"), status);
            touchActivity(context, spaceId);
            return QJsonValue::Null;
        }});

    // To the trash: the idea leaves its space's list and comes back, in its place, when restored.
    registry.add({QStringLiteral("ideas:remove"), FunctionKind::Mutation,
        {{QStringLiteral("ideaId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &idea = requireIdea(context.db, argText(args, QStringLiteral("ideaId")));
            const QString spaceId = spaceOf(idea);
            requireEditor(context, spaceId);
            // A soft delete: the row and its order stay, so a restore returns the idea to the same
            // place in the list.
            idea.insert(QStringLiteral("removedAt"), double(context.now));
            idea.insert(QStringLiteral("removedBy"), context.userId);
            touchActivity(context, spaceId);
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("ideas:restoreIdea"), FunctionKind::Mutation,
        {{QStringLiteral("ideaId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            // The true argument is passed to requireIdea here and to no other caller in this file.
            QJsonObject &idea = requireIdea(context.db, argText(args, QStringLiteral("ideaId")), true);
            const QString spaceId = spaceOf(idea);
            requireEditor(context, spaceId);
            // Removing both fields puts the idea back in the lists and hides the trash bookkeeping
            // again.
            idea.remove(QStringLiteral("removedAt"));
            idea.remove(QStringLiteral("removedBy"));
            touchActivity(context, spaceId);
            return QJsonValue::Null;
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
