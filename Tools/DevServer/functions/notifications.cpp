// notifications: the signed-in user's inbox and its read marks.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"

#include <QJsonArray>

#include <algorithm>

namespace tarnu::devserver {

namespace {

using namespace model;

// Only the newest 50 of the caller's notifications are returned. Older ones stay stored but are
// not listed.
constexpr int kInboxSize = 50;
// This caps the ids in one markRead or markUnread call. Each row is matched against the whole
// list, so the scan costs rows times ids.
constexpr qsizetype kMaxIds = 500;

// Requires a signed-in user, then sets "read" on every notification of that user whose id is in
// ids. Duplicate ids do no harm. An empty list changes nothing.
void setRead(FunctionContext &context, const QStringList &ids, bool read)
{
    const QString userId = context.requireUser();
    if (ids.size() > kMaxIds)
        throw FunctionError(QStringLiteral("Too many ids"));
    // Ids of other users' notifications, or unknown ones, are passed over without a word.
    for (QJsonObject &row : context.db.table(kNotifications)) {
        if (row.value(QStringLiteral("userId")).toString() == userId
            && ids.contains(row.value(QStringLiteral("_id")).toString()))
            row.insert(QStringLiteral("read"), read);
    }
}

[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    // Newest first.
    registry.add({QStringLiteral("notifications:list"), FunctionKind::Query, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            QList<QJsonObject> mine;
            for (const QJsonObject &row : context.db.rows(kNotifications)) {
                // The isEmpty test keeps a caller who is not signed in from matching rows whose
                // "userId" is empty. Such a caller gets an empty list.
                if (!context.userId.isEmpty()
                    && row.value(QStringLiteral("userId")).toString() == context.userId)
                    mine.append(row);
            }
            // Sorts by "createdAt", largest first. A missing value reads as 0 and sinks to the
            // end. Equal times keep table order because the sort is stable.
            std::stable_sort(mine.begin(), mine.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return a.value(QStringLiteral("createdAt")).toDouble()
                    > b.value(QStringLiteral("createdAt")).toDouble();
            });
            QJsonArray result;
            // mid returns every row when there are fewer than kInboxSize, so a short inbox comes
            // back whole.
            for (const QJsonObject &row : mine.mid(0, kInboxSize))
                result.append(row);
            return result;
        }});

    registry.add({QStringLiteral("notifications:markRead"), FunctionKind::Mutation,
        {{QStringLiteral("ids"), ArgType::StringArray}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            // markRead and markUnread differ only in the flag they pass. Both share the id cap and
            // the user check in setRead.
            setRead(context, argTexts(args, QStringLiteral("ids")), true);
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("notifications:markUnread"), FunctionKind::Mutation,
        {{QStringLiteral("ids"), ArgType::StringArray}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            setRead(context, argTexts(args, QStringLiteral("ids")), false);
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("notifications:markAllRead"), FunctionKind::Mutation, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            // There is no id list here, so no cap applies. Every row of the caller is marked,
            // including rows already read.
            const QString userId = context.requireUser();
            for (QJsonObject &row : context.db.table(kNotifications)) {
                if (row.value(QStringLiteral("userId")).toString() == userId)
                    row.insert(QStringLiteral("read"), true);
            }
            return QJsonValue::Null;
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
