#include "functions/Model.h"

#include "data/DataSet.h"
#include "functions/Registry.h"

#include <algorithm>

namespace tarnu::devserver::model {

bool isSet(const QJsonObject &row, const QString &member)
{
    const QJsonValue value = row.value(member);
    return !value.isUndefined() && !value.isNull();
}

QJsonObject *membership(DataSet &db, const QString &spaceId, const QString &userId)
{
    for (QJsonObject &row : db.table(kMembers)) {
        if (row.value(QStringLiteral("spaceId")).toString() == spaceId
            && row.value(QStringLiteral("userId")).toString() == userId)
            return &row;
    }
    return nullptr;
}

const QJsonObject *membership(const DataSet &db, const QString &spaceId, const QString &userId)
{
    for (const QJsonObject &row : db.rows(kMembers)) {
        if (row.value(QStringLiteral("spaceId")).toString() == spaceId
            && row.value(QStringLiteral("userId")).toString() == userId)
            return &row;
    }
    return nullptr;
}

bool isActive(const QJsonObject *member)
{
    return member
        && member->value(QStringLiteral("status")).toString(QStringLiteral("active"))
        == QLatin1String("active");
}

QJsonObject &requireSpace(DataSet &db, const QString &spaceId)
{
    QJsonObject *space = db.find(kSpaces, spaceId);
    if (!space)
        throw FunctionError(QStringLiteral("Space not found"));
    return *space;
}

QJsonObject &requireMembership(DataSet &db, const QString &spaceId, const QString &userId)
{
    requireSpace(db, spaceId);
    QJsonObject *member = membership(db, spaceId, userId);
    if (!isActive(member))
        throw FunctionError(QStringLiteral("You are not a member of this space"));
    return *member;
}

QList<QString> visibleSpaceIds(const DataSet &db, const QString &userId)
{
    QList<QString> result;
    if (userId.isEmpty())
        return result;
    for (const QJsonObject &space : db.rows(kSpaces)) {
        const QString id = space.value(QStringLiteral("_id")).toString();
        if (!isSet(space, QStringLiteral("trashedAt")) && isActive(membership(db, id, userId)))
            result.append(id);
    }
    return result;
}

QJsonObject person(const DataSet &db, const QString &userId)
{
    const QJsonObject *user = db.find(kUsers, userId);
    return {{QStringLiteral("_id"), userId},
        {QStringLiteral("name"), user ? user->value(QStringLiteral("name")).toString() : QString()},
        {QStringLiteral("imageUrl"), user ? user->value(QStringLiteral("imageUrl")).toString() : QString()}};
}

QList<QJsonObject> ideasOf(const DataSet &db, const QString &spaceId)
{
    QList<QJsonObject> ideas;
    for (const QJsonObject &idea : db.rows(kIdeas)) {
        if (idea.value(QStringLiteral("spaceId")).toString() == spaceId)
            ideas.append(idea);
    }
    std::stable_sort(ideas.begin(), ideas.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("order")).toDouble() < b.value(QStringLiteral("order")).toDouble();
    });
    return ideas;
}

} // namespace tarnu::devserver::model
