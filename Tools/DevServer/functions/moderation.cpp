// moderation: reports of blocks, kept in the "reports" table for the people who look after a space.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"

#include <QJsonArray>

namespace tarnu::devserver {

namespace {

using namespace model;

// The only accepted values for "reason". The match is exact and case-sensitive, so "Spam" or "
// spam" is rejected before any row is written.
const QStringList kReasons {QStringLiteral("spam"), QStringLiteral("abuse"), QStringLiteral("other")};

// The lambda runs once, during static initialization, and adds both functions to the shared
// registry. The bool exists only so the lambda has something to initialize.
[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    // Any member of the block's space may report it; the report is not shown in the space.
    registry.add({QStringLiteral("moderation:report"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}, {QStringLiteral("reason"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QJsonObject &block
                = requireBlock(context.db, argText(args, QStringLiteral("blockId")), true);
            // A block with no "spaceId" of its own falls back to the "spaceId" of its idea. If
            // that idea is not found, spaceId stays empty, and the empty id is what requireReader
            // checks.
            QString spaceId = block.value(QStringLiteral("spaceId")).toString();
            if (spaceId.isEmpty()) {
                if (const QJsonObject *idea
                    = context.db.find(kIdeas, block.value(QStringLiteral("ideaId")).toString()))
                    spaceId = idea->value(QStringLiteral("spaceId")).toString();
            }
            // The check comes after the fallback, so it judges the space the block actually
            // belongs to. A caller who fails it gets that error before the reason is looked at.
            requireReader(context, spaceId);
            const QString reason = argText(args, QStringLiteral("reason"));
            if (!kReasons.contains(reason))
                throw FunctionError(QStringLiteral("Unknown reason: %1").arg(reason));
            // The row stores the block's own "_id" value rather than the argument text. It also
            // stores the resolved spaceId, so the report can be found by space even when the block
            // held none itself.
            context.db.insert(kReports,
                {{QStringLiteral("blockId"), block.value(QStringLiteral("_id"))},
                    {QStringLiteral("spaceId"), spaceId}, {QStringLiteral("reason"), reason},
                    {QStringLiteral("reporterId"), context.userId},
                    {QStringLiteral("createdAt"), double(context.now)}});
            return QJsonValue::Null;
        }});

    // The reports the caller has made, oldest first.
    registry.add({QStringLiteral("moderation:listMyReports"), FunctionKind::Query, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            QJsonArray result;
            // The reports are returned in the order rows() yields them, with no sort.
            for (const QJsonObject &report : context.db.rows(kReports)) {
                // With no signed-in user the result is always empty, so rows whose "reporterId" is
                // empty never match an empty userId.
                if (!context.userId.isEmpty()
                    && report.value(QStringLiteral("reporterId")).toString() == context.userId)
                    result.append(report);
            }
            return result;
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
