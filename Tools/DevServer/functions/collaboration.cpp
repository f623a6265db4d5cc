// collaboration: invitations to spaces and their answers.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"

#include <QJsonArray>

#include <algorithm>

namespace tarnu::devserver {

namespace {

using namespace model;

// Registers two collaboration functions with the shared registry while the program loads static
// data: a query that lists the caller's waiting invitations and a mutation that answers one. Both
// work on membership rows, where an invitation is a member row whose status is "invited" and whose
// userId is the invitee. Accepting turns that same row into an active membership, and declining
// deletes it. A space that is missing or trashed hides its invitations from the list, but the rows
// stay in the table.
[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    // Pending invitations of the user, newest first; one record per membership that waits for an answer.
    registry.add({QStringLiteral("collaboration:listMyInvitations"), FunctionKind::Query, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            // Only rows for the caller that still wait are gathered; with an empty userId nothing
            // matches, so a signed-out caller gets an empty array.
            QList<QJsonObject> invited;
            for (const QJsonObject &member : context.db.rows(kMembers)) {
                if (!context.userId.isEmpty()
                    && member.value(QStringLiteral("userId")).toString() == context.userId
                    && member.value(QStringLiteral("status")).toString() == QLatin1String("invited"))
                    invited.append(member);
            }
            // Newest first by createdAt. A missing createdAt reads as 0 and sorts last, and ties
            // keep table order because the sort is stable.
            std::stable_sort(invited.begin(), invited.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return a.value(QStringLiteral("createdAt")).toDouble()
                    > b.value(QStringLiteral("createdAt")).toDouble();
            });
            QJsonArray result;
            for (const QJsonObject &member : invited) {
                const QString spaceId = member.value(QStringLiteral("spaceId")).toString();
                const QJsonObject *space = context.db.find(kSpaces, spaceId);
                // Invitations to a space that no longer exists or sits in the trash are skipped
                // here, not deleted.
                if (!space || isSet(*space, QStringLiteral("trashedAt")))
                    continue;
                const QJsonObject inviter
                    = person(context.db, member.value(QStringLiteral("invitedBy")).toString());
                const QString topic = space->value(QStringLiteral("topic")).toString();
                // The member row id is sent both as _id and as memberId, and the topic both as
                // spaceTopic and as topic.
                result.append(QJsonObject {{QStringLiteral("_id"), member.value(QStringLiteral("_id"))},
                    {QStringLiteral("memberId"), member.value(QStringLiteral("_id"))},
                    {QStringLiteral("spaceId"), spaceId}, {QStringLiteral("spaceTopic"), topic},
                    {QStringLiteral("topic"), topic},
                    {QStringLiteral("role"), member.value(QStringLiteral("role"))},
                    {QStringLiteral("inviter"), inviter},
                    {QStringLiteral("createdAt"), member.value(QStringLiteral("createdAt"))}});
            }
            return result;
        }});

    registry.add({QStringLiteral("collaboration:respondToInvite"), FunctionKind::Mutation,
        {{QStringLiteral("memberId"), ArgType::String}, {QStringLiteral("accept"), ArgType::Boolean}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QString userId = context.requireUser();
            const QString memberId = argText(args, QStringLiteral("memberId"));
            QJsonObject *member = context.db.find(kMembers, memberId);
            // All three failures give the same message, so the answer does not show whether the
            // row is absent, belongs to someone else or was already answered.
            if (!member || member->value(QStringLiteral("userId")).toString() != userId
                || member->value(QStringLiteral("status")).toString() != QLatin1String("invited"))
                throw FunctionError(QStringLiteral("Invitation not found"));
            // Declining deletes the membership row outright, leaving no record of the invitation.
            if (!argBool(args, QStringLiteral("accept"))) {
                context.db.remove(kMembers, memberId);
                return QJsonValue::Null;
            }
            // Accepting edits the found row in place. A null lastOpenedAt reads as 0 in the hub
            // card, so a space with any latestActivityAt above 0 starts as unread.
            member->insert(QStringLiteral("status"), QStringLiteral("active"));
            member->insert(QStringLiteral("joinedAt"), double(context.now));
            member->insert(QStringLiteral("lastOpenedAt"), QJsonValue::Null);
            return QJsonValue::Null;
        }});
    // The value only exists so that the lambda runs once during static initialization.
    return true;
}();

} // namespace

} // namespace tarnu::devserver
