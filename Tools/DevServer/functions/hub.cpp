// hub: the signed-in user's overview of spaces, recent decisions, and the per-user space flags.
#include "Options.h"
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace tarnu::devserver {

namespace {

using namespace model;

// Serves the signed-in user's hub: a card for each space they actively belong to, the most recent
// decisions across their visible spaces, and per-user flags that live on the membership row
// (pinnedAt, archivedAt, lastOpenedAt). hub:overview first builds OverviewRows with one pass over
// each of the members and ideas tables, then builds each card from those hashes. hub:createSpace
// writes the space, then the creator's host membership, then copies the template's seed ideas in
// the chosen locale. The times written come from context.now, and hasUnread on a card compares the
// space's latestActivityAt with the member's lastOpenedAt.
constexpr qsizetype kMaxTopicLength = 120;
// At most this many decisions are returned.
constexpr int kRecentDecisions = 10;

// An unset field becomes an explicit null, so the client sees the key on every card.
QJsonValue orNull(const QJsonObject &row, const QString &member)
{
    return isSet(row, member) ? row.value(member) : QJsonValue(QJsonValue::Null);
}

// The rows "hub:overview" reads, gathered in one pass over each table so that a data set of
// thousands of spaces answers in linear time (looking them up space by space is quadratic).
struct OverviewRows {
    // A later row for the same user and space is ignored.
    QHash<QString, const QJsonObject *> membership; // the user's first membership row per space
    // Holds members of every status. card filters them with isActive.
    QHash<QString, QList<const QJsonObject *>> members; // every member row per space, in table order
    // Only ideas without removedAt are kept, sorted below by their order field.
    QHash<QString, QList<const QJsonObject *>> ideas; // the space's ideas, in their order

    // Stores pointers to the rows it walks. It is built and read within one query, with no write
    // in between.
    OverviewRows(const DataSet &db, const QString &userId)
    {
        for (const QJsonObject &row : db.rows(kMembers)) {
            const QString spaceId = row.value(QStringLiteral("spaceId")).toString();
            members[spaceId].append(&row);
            if (row.value(QStringLiteral("userId")).toString() == userId && !membership.contains(spaceId))
                membership.insert(spaceId, &row);
        }
        for (const QJsonObject &idea : db.rows(kIdeas)) {
            if (!isSet(idea, QStringLiteral("removedAt")))
                ideas[idea.value(QStringLiteral("spaceId")).toString()].append(&idea);
        }
        for (auto &list : ideas) {
            // The sort is stable, so ideas with equal order keep their table order.
            std::stable_sort(list.begin(), list.end(), [](const QJsonObject *a, const QJsonObject *b) {
                return a->value(QStringLiteral("order")).toDouble()
                    < b->value(QStringLiteral("order")).toDouble();
            });
        }
    }
};

// One card of the overview: the space as the user sees it, with the user's own flags.
QJsonObject card(
    const DataSet &db, const OverviewRows &rows, const QJsonObject &space, const QJsonObject &member)
{
    const QString spaceId = space.value(QStringLiteral("_id")).toString();
    QJsonArray statuses;
    for (const QJsonObject *idea : rows.ideas.value(spaceId))
        statuses.append(idea->value(QStringLiteral("status")).toString(QStringLiteral("open")));
    QJsonArray people;
    for (const QJsonObject *other : rows.members.value(spaceId)) {
        if (isActive(other))
            people.append(person(db, other->value(QStringLiteral("userId")).toString()));
    }
    // Missing or null times read as 0. Activity at 1700 with the space opened at 1500 gives
    // hasUnread true, and equal times give false.
    const double activity = space.value(QStringLiteral("latestActivityAt")).toDouble();
    const double opened = member.value(QStringLiteral("lastOpenedAt")).toDouble();
    const QString role = member.value(QStringLiteral("role")).toString();
    // The role is sent both as role and as currentUserRole.
    return {{QStringLiteral("_id"), spaceId},
        {QStringLiteral("topic"), space.value(QStringLiteral("topic")).toString()},
        {QStringLiteral("role"), role}, {QStringLiteral("currentUserRole"), role},
        {QStringLiteral("pinnedAt"), orNull(member, QStringLiteral("pinnedAt"))},
        {QStringLiteral("archivedAt"), orNull(member, QStringLiteral("archivedAt"))},
        {QStringLiteral("latestActivityAt"), orNull(space, QStringLiteral("latestActivityAt"))},
        {QStringLiteral("hasUnread"), activity > opened},
        {QStringLiteral("muted"), member.value(QStringLiteral("muted")).toBool()},
        {QStringLiteral("isLocked"), space.value(QStringLiteral("isLocked")).toBool()},
        {QStringLiteral("ideaStatuses"), statuses}, {QStringLiteral("people"), people}};
}

// A template's own name is used as the topic only when it is non-empty for this locale and the
// template is not "blank". Otherwise there is a fixed fallback for "ar" and another for every
// other locale.
QString defaultTopic(const ServerEnv &env, const QString &templateId, const QString &locale)
{
    const QString name = env.templateNames.value(locale).value(templateId);
    if (!name.isEmpty() && templateId != QLatin1String("blank"))
        return name;
    return locale == QLatin1String("ar") ? QStringLiteral("مساحة جديدة") : QStringLiteral("New space");
}

// The template's starting ideas in the space's language, in their order, written by the creator.
void addTemplateIdeas(
    FunctionContext &context, const QString &spaceId, const QString &templateId, const QString &locale)
{
    QList<QJsonObject> seeds;
    // Seeds must match both the template and the locale exactly, so a template with no seeds in
    // that locale adds no ideas.
    for (const QJsonObject &seed : context.db.rows(kTemplateIdeas)) {
        if (seed.value(QStringLiteral("templateId")).toString() == templateId
            && seed.value(QStringLiteral("locale")).toString() == locale)
            seeds.append(seed);
    }
    // Ideas are renumbered from the sorted seed order, so seeds ordered 10, 20 and 35 become ideas
    // 1, 2 and 3.
    std::stable_sort(seeds.begin(), seeds.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("order")).toDouble() < b.value(QStringLiteral("order")).toDouble();
    });
    // The author's name and image are copied into each idea when it is created.
    const QJsonObject author = person(context.db, context.userId);
    double order = 0;
    for (const QJsonObject &seed : seeds) {
        QJsonObject idea {{QStringLiteral("spaceId"), spaceId},
            {QStringLiteral("title"), seed.value(QStringLiteral("title")).toString()},
            {QStringLiteral("status"), seed.value(QStringLiteral("status")).toString(QStringLiteral("open"))},
            {QStringLiteral("order"), ++order}, {QStringLiteral("authorId"), context.userId},
            {QStringLiteral("authorName"), author.value(QStringLiteral("name"))},
            {QStringLiteral("authorImageUrl"), author.value(QStringLiteral("imageUrl"))},
            {QStringLiteral("createdAt"), double(context.now)}};
        // The description is copied only when the seed holds a string.
        if (seed.value(QStringLiteral("description")).isString())
            idea.insert(QStringLiteral("description"), seed.value(QStringLiteral("description")));
        context.db.insert(kIdeas, idea);
    }
}

[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    // {"cards": [...]}: every space the user belongs to, archived ones included, the trash excluded.
    registry.add({QStringLiteral("hub:overview"), FunctionKind::Query, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            QJsonArray cards;
            // A signed-out caller gets an empty cards list, not an error.
            if (context.userId.isEmpty())
                return QJsonObject {{QStringLiteral("cards"), cards}};
            const OverviewRows rows(context.db, context.userId);
            // Cards follow the spaces table order. Nothing here sorts them, and pinned or archived
            // spaces are flagged, not reordered.
            for (const QJsonObject &space : context.db.rows(kSpaces)) {
                const QJsonObject *member
                    = rows.membership.value(space.value(QStringLiteral("_id")).toString());
                if (!isSet(space, QStringLiteral("trashedAt")) && isActive(member))
                    cards.append(card(context.db, rows, space, *member));
            }
            return QJsonObject {{QStringLiteral("cards"), cards}};
        }});

    registry.add({QStringLiteral("hub:recentDecisions"), FunctionKind::Query, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            // visibleSpaceIds returns a list, so each contains check is a linear scan.
            const QList<QString> visible = visibleSpaceIds(context.db, context.userId);
            QList<QJsonObject> decisions;
            for (const QJsonObject &decision : context.db.rows(kDecisions)) {
                if (visible.contains(decision.value(QStringLiteral("spaceId")).toString()))
                    decisions.append(decision);
            }
            // Newest decidedAt first, stable for ties. A missing decidedAt reads as 0.
            std::stable_sort(
                decisions.begin(), decisions.end(), [](const QJsonObject &a, const QJsonObject &b) {
                    return a.value(QStringLiteral("decidedAt")).toDouble()
                        > b.value(QStringLiteral("decidedAt")).toDouble();
                });
            QJsonArray result;
            // mid returns fewer than ten rows when there are fewer decisions.
            for (const QJsonObject &decision : decisions.mid(0, kRecentDecisions)) {
                const QString spaceId = decision.value(QStringLiteral("spaceId")).toString();
                const QString ideaId = decision.value(QStringLiteral("ideaId")).toString();
                // A missing space or idea gives an empty topic or title; the decision is still
                // listed.
                const QJsonObject *space = context.db.find(kSpaces, spaceId);
                const QJsonObject *idea = context.db.find(kIdeas, ideaId);
                QJsonObject row {{QStringLiteral("_id"), decision.value(QStringLiteral("_id"))},
                    {QStringLiteral("text"), decision.value(QStringLiteral("text")).toString()},
                    {QStringLiteral("spaceId"), spaceId},
                    {QStringLiteral("spaceTopic"),
                        space ? space->value(QStringLiteral("topic")).toString() : QString()},
                    {QStringLiteral("ideaId"),
                        ideaId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(ideaId)},
                    {QStringLiteral("ideaTitle"),
                        idea ? idea->value(QStringLiteral("title")).toString() : QString()},
                    {QStringLiteral("decidedAt"), decision.value(QStringLiteral("decidedAt"))}};
                // The decision's own block, where opening the decision lands.
                if (const QJsonValue block = decision.value(QStringLiteral("blockId")); block.isString())
                    row.insert(QStringLiteral("blockId"), block);
                result.append(row);
            }
            return result;
        }});

    registry.add({QStringLiteral("hub:setPinned"), FunctionKind::Mutation,
        {{QStringLiteral("spaceId"), ArgType::String}, {QStringLiteral("pinned"), ArgType::Boolean}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            // requireMembership returns a reference to the stored row, so the insert edits it in
            // place.
            QJsonObject &member = requireMembership(
                context.db, argText(args, QStringLiteral("spaceId")), context.requireUser());
            // Unpinning stores null rather than removing the key. orNull gives the client null in
            // both cases.
            member.insert(QStringLiteral("pinnedAt"),
                argBool(args, QStringLiteral("pinned")) ? QJsonValue(double(context.now))
                                                        : QJsonValue(QJsonValue::Null));
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("hub:setArchived"), FunctionKind::Mutation,
        {{QStringLiteral("spaceId"), ArgType::String}, {QStringLiteral("archived"), ArgType::Boolean}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &member = requireMembership(
                context.db, argText(args, QStringLiteral("spaceId")), context.requireUser());
            // Archiving works like pinning: now when set, null when cleared.
            member.insert(QStringLiteral("archivedAt"),
                argBool(args, QStringLiteral("archived")) ? QJsonValue(double(context.now))
                                                          : QJsonValue(QJsonValue::Null));
            return QJsonValue::Null;
        }});

    // Opening a space marks its activity seen; opening one the user does not belong to does nothing.
    registry.add({QStringLiteral("hub:markOpened"), FunctionKind::Mutation,
        {{QStringLiteral("spaceId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject *member
                = membership(context.db, argText(args, QStringLiteral("spaceId")), context.requireUser());
            // The new lastOpenedAt is what card compares with latestActivityAt to clear hasUnread.
            if (isActive(member))
                member->insert(QStringLiteral("lastOpenedAt"), double(context.now));
            return QJsonValue::Null;
        }});

    // Answers the new space's id.
    registry.add({QStringLiteral("hub:createSpace"), FunctionKind::Mutation,
        {{QStringLiteral("templateId"), ArgType::String}, {QStringLiteral("locale"), ArgType::String},
            {QStringLiteral("topic"), ArgType::String, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QString userId = context.requireUser();
            const QString templateId = argText(args, QStringLiteral("templateId"));
            // Only templates listed in env.templateIds are accepted.
            if (!context.env.templateIds.contains(templateId))
                throw FunctionError(QStringLiteral("Unknown template: %1").arg(templateId));
            // Any locale other than "ar" becomes "en", so "fr" gives "en".
            const QString locale = argText(args, QStringLiteral("locale")) == QLatin1String("ar")
                ? QStringLiteral("ar")
                : QStringLiteral("en");
            // The topic is trimmed before the length check, and size counts UTF-16 units. 121
            // units after trimming are rejected, while a topic of spaces only becomes empty and
            // falls back to defaultTopic.
            QString topic = argText(args, QStringLiteral("topic")).trimmed();
            if (topic.size() > kMaxTopicLength)
                throw FunctionError(
                    QStringLiteral("The topic is longer than %1 characters").arg(kMaxTopicLength));
            if (topic.isEmpty())
                topic = defaultTopic(context.env, templateId, locale);
            // One timestamp feeds latestActivityAt and the creator's lastOpenedAt, so the new card
            // starts with hasUnread false.
            const double now = double(context.now);
            const QString spaceId = context.db.insert(kSpaces,
                {{QStringLiteral("topic"), topic}, {QStringLiteral("templateId"), templateId},
                    {QStringLiteral("locale"), locale}, {QStringLiteral("createdAt"), now},
                    {QStringLiteral("createdBy"), userId}, {QStringLiteral("latestActivityAt"), now},
                    {QStringLiteral("isLocked"), false}, {QStringLiteral("trashedAt"), QJsonValue::Null}});
            // The creator becomes the active host, with every per-user flag written explicitly.
            context.db.insert(kMembers,
                {{QStringLiteral("spaceId"), spaceId}, {QStringLiteral("userId"), userId},
                    {QStringLiteral("role"), QStringLiteral("host")},
                    {QStringLiteral("status"), QStringLiteral("active")},
                    {QStringLiteral("pinnedAt"), QJsonValue::Null},
                    {QStringLiteral("archivedAt"), QJsonValue::Null}, {QStringLiteral("muted"), false},
                    {QStringLiteral("lastOpenedAt"), now}, {QStringLiteral("createdAt"), now}});
            // Seed ideas are added after the space exists, using the id returned by insert.
            addTemplateIdeas(context, spaceId, templateId, locale);
            return spaceId;
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
