/*
 * Helpers that function implementations use to look up spaces, memberships, ideas and blocks in
 * the DataSet and to enforce access. Lookups are linear scans over the named tables and return
 * pointers or references into them. rightsIn turns a user's active membership and the space's
 * locked and trashed flags into a Rights value. requireReader, requireEditor and requireCommenter
 * build on it and throw FunctionError with a user-facing message when a check fails. touchActivity
 * stamps the context's time on the space and on the caller's membership.
 */
#include "functions/Model.h"

#include "data/DataSet.h"
#include "functions/Registry.h"

#include <QHash>

#include <algorithm>

namespace tarnu::devserver::model {

// A missing member and an explicit null both count as unset.
bool isSet(const QJsonObject &row, const QString &member)
{
    const QJsonValue value = row.value(member);
    return !value.isUndefined() && !value.isNull();
}

// Returns the first row matching both space and user, so later duplicates are never seen. It goes
// through table(), which creates the members table when it is absent.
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
    // A membership row without a status counts as active; a null pointer, meaning no membership at
    // all, is inactive.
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
    // The space is checked first, so a missing space reports "Space not found" rather than the
    // membership message.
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
    // The user's first membership row per space, gathered in one pass: linear in the tables.
    QHash<QString, const QJsonObject *> memberships;
    // Keeping only the first row per space matches what membership() returns for the same user.
    for (const QJsonObject &row : db.rows(kMembers)) {
        const QString spaceId = row.value(QStringLiteral("spaceId")).toString();
        if (row.value(QStringLiteral("userId")).toString() == userId && !memberships.contains(spaceId))
            memberships.insert(spaceId, &row);
    }
    for (const QJsonObject &space : db.rows(kSpaces)) {
        const QString id = space.value(QStringLiteral("_id")).toString();
        // Trashed spaces are left out, and the result follows the order of the spaces table.
        if (!isSet(space, QStringLiteral("trashedAt")) && isActive(memberships.value(id)))
            result.append(id);
    }
    return result;
}

QJsonObject person(const DataSet &db, const QString &userId)
{
    const QJsonObject *user = db.find(kUsers, userId);
    // An unknown user still yields an object holding the id, with an empty name and imageUrl.
    return {{QStringLiteral("_id"), userId},
        {QStringLiteral("name"), user ? user->value(QStringLiteral("name")).toString() : QString()},
        {QStringLiteral("imageUrl"), user ? user->value(QStringLiteral("imageUrl")).toString() : QString()}};
}

QList<QJsonObject> ideasOf(const DataSet &db, const QString &spaceId)
{
    QList<QJsonObject> ideas;
    for (const QJsonObject &idea : db.rows(kIdeas)) {
        if (idea.value(QStringLiteral("spaceId")).toString() == spaceId
            && !isSet(idea, QStringLiteral("removedAt")))
            ideas.append(idea);
    }
    // The stable sort keeps table order among ideas with equal order. A missing order reads as 0.
    std::stable_sort(ideas.begin(), ideas.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("order")).toDouble() < b.value(QStringLiteral("order")).toDouble();
    });
    return ideas;
}

bool Rights::canEdit() const
{
    // Hosts and editors may edit only while the space is neither locked nor trashed.
    return (role == QLatin1String("host") || role == QLatin1String("editor")) && !locked && !trashed;
}

bool Rights::canComment() const
{
    // A commenter needs only an unlocked space; the trashed flag is not checked on this branch.
    return canEdit() || (role == QLatin1String("commenter") && !locked);
}

Rights rightsIn(const DataSet &db, const QString &spaceId, const QString &userId)
{
    Rights rights;
    const QJsonObject *space = db.find(kSpaces, spaceId);
    // Without a space, a user or an active membership, the default Rights is returned, with an
    // empty role.
    if (!space || userId.isEmpty())
        return rights;
    const QJsonObject *member = membership(db, spaceId, userId);
    if (!isActive(member))
        return rights;
    rights.role = member->value(QStringLiteral("role")).toString();
    rights.locked = space->value(QStringLiteral("isLocked")).toBool();
    rights.trashed = isSet(*space, QStringLiteral("trashedAt"));
    return rights;
}

Rights requireReader(FunctionContext &context, const QString &spaceId)
{
    const QString userId = context.requireUser();
    requireSpace(context.db, spaceId);
    const Rights rights = rightsIn(context.db, spaceId, userId);
    if (!rights.member())
        throw FunctionError(QStringLiteral("You are not a member of this space"));
    return rights;
}

Rights requireEditor(FunctionContext &context, const QString &spaceId)
{
    const Rights rights = requireReader(context, spaceId);
    // Locked is checked before trashed, so a space that is both reports that it is locked.
    if (rights.locked)
        throw FunctionError(QStringLiteral("This space is locked"));
    if (rights.trashed)
        throw FunctionError(QStringLiteral("This space is in the trash"));
    if (!rights.canEdit())
        throw FunctionError(QStringLiteral("You cannot edit this space"));
    return rights;
}

Rights requireCommenter(FunctionContext &context, const QString &spaceId)
{
    const Rights rights = requireReader(context, spaceId);
    if (rights.locked)
        throw FunctionError(QStringLiteral("This space is locked"));
    // Here the space is unlocked, so the call is refused either because the role cannot comment or
    // because a host or editor is in a trashed space; the message names the trash whenever the
    // space is trashed.
    if (!rights.canComment())
        throw FunctionError(rights.trashed ? QStringLiteral("This space is in the trash")
                                           : QStringLiteral("You cannot comment in this space"));
    return rights;
}

QJsonObject &requireIdea(DataSet &db, const QString &ideaId, bool evenRemoved)
{
    QJsonObject *idea = db.find(kIdeas, ideaId);
    // With evenRemoved set, rows carrying removedAt are returned as well; otherwise they are
    // reported as not found.
    if (!idea || (!evenRemoved && isSet(*idea, QStringLiteral("removedAt"))))
        throw FunctionError(QStringLiteral("Idea not found"));
    return *idea;
}

QJsonObject &requireBlock(DataSet &db, const QString &blockId, bool evenRemoved)
{
    QJsonObject *block = db.find(kBlocks, blockId);
    if (!block || (!evenRemoved && isSet(*block, QStringLiteral("removedAt"))))
        throw FunctionError(QStringLiteral("Block not found"));
    return *block;
}

void touchActivity(FunctionContext &context, const QString &spaceId)
{
    // Each update is skipped without error when the space or the membership is absent; both times
    // come from the context's now.
    if (QJsonObject *space = context.db.find(kSpaces, spaceId))
        space->insert(QStringLiteral("latestActivityAt"), double(context.now));
    if (QJsonObject *member = membership(context.db, spaceId, context.userId))
        member->insert(QStringLiteral("lastOpenedAt"), double(context.now));
}

} // namespace tarnu::devserver::model
