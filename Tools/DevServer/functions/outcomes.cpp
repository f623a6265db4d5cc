// outcomes: the checklist items assigned to the signed-in user across the spaces they can see.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"
#include "sync/Wire.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace tarnu::devserver {

namespace {

using namespace model;

// Caps the page size. A request for 1000 items returns at most 200, and the cursor still moves on
// by the number actually returned.
constexpr int kMaxPage = 200;

// An item counts as done when its "status" is "done" or its "checked" is exactly the JSON true. A
// "checked" of 1 or "true" does not count.
bool isDone(const QJsonObject &item)
{
    return item.value(QStringLiteral("status")).toString() == QLatin1String("done")
        || item.value(QStringLiteral("checked")) == QJsonValue(true);
}

// The page options {"numItems", "cursor"}: the cursor is null for the first page, otherwise the
// "continueCursor" of the page before.
std::pair<int, int> pageOptions(const QJsonObject &options)
{
    // numItems must decode to a finite number of at least 1. A missing value, NaN, infinity, 0 and
    // 0.5 all throw. A fractional count such as 2.7 is later truncated to 2.
    const auto count = decodeFloat(options.value(QStringLiteral("numItems")));
    if (!count || !std::isfinite(*count) || *count < 1)
        throw FunctionError(QStringLiteral("paginationOpts.numItems must be a positive number"));
    // The cursor is the decimal offset of the first item of the page within the sorted list. For
    // example, "25" starts at index 25, while "-3" or "abc" throw.
    int start = 0;
    const QJsonValue cursor = options.value(QStringLiteral("cursor"));
    if (cursor.isString()) {
        bool ok = false;
        start = cursor.toString().toInt(&ok);
        if (!ok || start < 0)
            throw FunctionError(QStringLiteral("paginationOpts.cursor is not a cursor of this list"));
    } else if (!cursor.isNull() && !cursor.isUndefined()) {
        throw FunctionError(QStringLiteral("paginationOpts.cursor must be null or text"));
    }
    // The offset is not checked against the list length. A start past the end yields an empty
    // page, which is handled below.
    return {start, int(std::min<double>(*count, kMaxPage))};
}

[[maybe_unused]] const bool registered = [] {
    // {"page": [action], "isDone", "continueCursor"}: open items first by due date (those without
    // one last); done items only with "includeDone".
    Registry::shared().add({QStringLiteral("outcomes:getMyActions"), FunctionKind::Query,
        {{QStringLiteral("paginationOpts"), ArgType::Object},
            {QStringLiteral("includeDone"), ArgType::Boolean, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            // Page options are checked first, so malformed options fail before any table is
            // scanned.
            const auto [start, count] = pageOptions(args.value(QStringLiteral("paginationOpts")).toObject());
            const bool includeDone = argBool(args, QStringLiteral("includeDone"));
            const QList<QString> spaceIds = visibleSpaceIds(context.db, context.userId);
            QList<QJsonObject> actions;
            // Only live checklist blocks are kept, and only when their idea exists, is not
            // removed, and sits in one of the spaces visibleSpaceIds returns.
            for (const QJsonObject &block : context.db.rows(kBlocks)) {
                if (block.value(QStringLiteral("type")).toString() != QLatin1String("checklist")
                    || isSet(block, QStringLiteral("removedAt")))
                    continue;
                const QJsonObject *idea
                    = context.db.find(kIdeas, block.value(QStringLiteral("ideaId")).toString());
                if (!idea || isSet(*idea, QStringLiteral("removedAt")))
                    continue;
                const QString spaceId = idea->value(QStringLiteral("spaceId")).toString();
                if (!spaceIds.contains(spaceId))
                    continue;
                // The space row may be missing. In that case "spaceTopic" is left empty rather
                // than failing.
                const QJsonObject *space = context.db.find(kSpaces, spaceId);
                const QString blockId = block.value(QStringLiteral("_id")).toString();
                for (const QJsonValue &entry : block.value(QStringLiteral("content"))
                                                   .toObject()
                                                   .value(QStringLiteral("items"))
                                                   .toArray()) {
                    const QJsonObject item = entry.toObject();
                    if (item.value(QStringLiteral("assigneeId")).toString() != context.userId)
                        continue;
                    const bool done = isDone(item);
                    if (done && !includeDone)
                        continue;
                    // The item id is read as a number and forms the action id "blockId:itemId".
                    // For example, block "b1" with item 3 gives "b1:3".
                    const double itemId = item.value(QStringLiteral("id")).toDouble();
                    QJsonObject action {
                        {QStringLiteral("_id"), blockId + QLatin1Char(':') + QString::number(itemId)},
                        {QStringLiteral("done"), done},
                        {QStringLiteral("text"), item.value(QStringLiteral("text")).toString()},
                        {QStringLiteral("blockId"), blockId}, {QStringLiteral("itemId"), itemId},
                        {QStringLiteral("ideaId"), idea->value(QStringLiteral("_id"))},
                        {QStringLiteral("ideaTitle"), idea->value(QStringLiteral("title")).toString()},
                        {QStringLiteral("spaceId"), spaceId},
                        {QStringLiteral("spaceTopic"),
                            space ? space->value(QStringLiteral("topic")).toString() : QString()}};
                    // "dueAt" is copied only when it is a number. Any other value is dropped, and
                    // the action then sorts as if it had no due date.
                    if (item.value(QStringLiteral("dueAt")).isDouble())
                        action.insert(QStringLiteral("dueAt"), item.value(QStringLiteral("dueAt")));
                    actions.append(action);
                }
            }
            // Open actions come before done ones. Within each group they are ordered by due date,
            // with a missing date read as HUGE_VAL so it goes last. For example, due 5, none and
            // due 2 sort as 2, 5, none. Ties keep scan order.
            std::stable_sort(actions.begin(), actions.end(), [](const QJsonObject &a, const QJsonObject &b) {
                const bool aDone = a.value(QStringLiteral("done")).toBool();
                if (aDone != b.value(QStringLiteral("done")).toBool())
                    return !aDone;
                const double aDue = a.value(QStringLiteral("dueAt")).toDouble(HUGE_VAL);
                const double bDue = b.value(QStringLiteral("dueAt")).toDouble(HUGE_VAL);
                return aDue < bDue;
            });
            QJsonArray page;
            for (const QJsonObject &action : actions.mid(start, count))
                page.append(action);
            // end is the index just past this page. With 7 actions, start 5 and count 5, end is 7,
            // so isDone is true and continueCursor is "7". A start of 10 also gives end 7, an
            // empty page and isDone true. The list is rebuilt on each call, so changes between
            // calls can shift items across page edges.
            const qsizetype end = std::min(actions.size(), qsizetype(start) + count);
            return QJsonObject {{QStringLiteral("page"), page},
                {QStringLiteral("isDone"), end >= actions.size()},
                {QStringLiteral("continueCursor"), QString::number(end)}};
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
