// spaces: moving a space to the trash and back, which only its host may do.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"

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

[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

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
