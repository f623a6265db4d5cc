// spaces: the room record of one space as its member sees it, and moving a space to the trash and
// back, which only its host may do.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"

#include <QJsonArray>

namespace tarnu::devserver {

namespace {

using namespace model;

QJsonObject &requireHostedSpace(FunctionContext &context, const QString &spaceId)
{
    QJsonObject &space = requireSpace(context.db, spaceId);
    const QJsonObject *member = membership(context.db, spaceId, context.requireUser());
    if (!isActive(member) || member->value(QStringLiteral("role")).toString() != QLatin1String("host"))
        throw FunctionError(QStringLiteral("Only the host can do this"));
    return space;
}

// The space with the caller's role, lock and trash flags and its people; null for anyone who is not
// an active member (or for a space that does not exist), so the two cannot be told apart.
QJsonValue room(const DataSet &db, const QString &spaceId, const QString &userId)
{
    const Rights rights = rightsIn(db, spaceId, userId);
    if (!rights.member())
        return QJsonValue::Null;
    const QJsonObject *space = db.find(kSpaces, spaceId);
    QJsonArray participants;
    for (const QJsonObject &member : db.rows(kMembers)) {
        if (member.value(QStringLiteral("spaceId")).toString() != spaceId || !isActive(&member))
            continue;
        QJsonObject person = model::person(db, member.value(QStringLiteral("userId")).toString());
        person.insert(QStringLiteral("role"), member.value(QStringLiteral("role")).toString());
        participants.append(person);
    }
    return QJsonObject {{QStringLiteral("_id"), spaceId},
        {QStringLiteral("topic"), space->value(QStringLiteral("topic")).toString()},
        {QStringLiteral("currentUserRole"), rights.role}, {QStringLiteral("isLocked"), rights.locked},
        {QStringLiteral("isTrashed"), rights.trashed}, {QStringLiteral("participants"), participants},
        {QStringLiteral("createdAt"), space->value(QStringLiteral("createdAt"))},
        {QStringLiteral("latestActivityAt"), space->value(QStringLiteral("latestActivityAt"))}};
}

[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    registry.add({QStringLiteral("spaces:getById"), FunctionKind::Query,
        {{QStringLiteral("spaceId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            return room(context.db, argText(args, QStringLiteral("spaceId")), context.userId);
        }});

    registry.add({QStringLiteral("spaces:remove"), FunctionKind::Mutation,
        {{QStringLiteral("spaceId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &space = requireHostedSpace(context, argText(args, QStringLiteral("spaceId")));
            if (!isSet(space, QStringLiteral("trashedAt"))) {
                space.insert(QStringLiteral("trashedAt"), double(context.now));
                space.insert(QStringLiteral("trashedBy"), context.userId);
            }
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("spaces:restoreSpaceFromTrash"), FunctionKind::Mutation,
        {{QStringLiteral("spaceId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &space = requireHostedSpace(context, argText(args, QStringLiteral("spaceId")));
            space.insert(QStringLiteral("trashedAt"), QJsonValue::Null);
            space.remove(QStringLiteral("trashedBy"));
            return QJsonValue::Null;
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
