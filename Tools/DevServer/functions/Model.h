// Reading and changing the demo data model shared by the backend modules: spaces, memberships,
// people, and the rights a member has in a space. Tables: users, spaces, members, ideas, blocks,
// notifications, decisions, reports, templateIdeas.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace tarnu::devserver {

class DataSet;
struct FunctionContext;

namespace model {

inline const QString kUsers = QStringLiteral("users");
inline const QString kSpaces = QStringLiteral("spaces");
inline const QString kMembers = QStringLiteral("members");
inline const QString kIdeas = QStringLiteral("ideas");
inline const QString kBlocks = QStringLiteral("blocks");
inline const QString kNotifications = QStringLiteral("notifications");
inline const QString kDecisions = QStringLiteral("decisions");
inline const QString kReports = QStringLiteral("reports");
inline const QString kTemplateIdeas = QStringLiteral("templateIdeas");

// A member with "null" or no value counts as not set.
bool isSet(const QJsonObject &row, const QString &member);

QJsonObject *membership(DataSet &db, const QString &spaceId, const QString &userId);
const QJsonObject *membership(const DataSet &db, const QString &spaceId, const QString &userId);
bool isActive(const QJsonObject *member);

// The space, or a thrown "Space not found".
QJsonObject &requireSpace(DataSet &db, const QString &spaceId);
// The caller's active membership of the space, or a thrown "You are not a member of this space".
QJsonObject &requireMembership(DataSet &db, const QString &spaceId, const QString &userId);

// Ids of the spaces the user is an active member of and that are not in the trash, in table order.
QList<QString> visibleSpaceIds(const DataSet &db, const QString &userId);

// {"_id", "name", "imageUrl"} of a user; empty texts for an unknown id.
QJsonObject person(const DataSet &db, const QString &userId);

// The ideas of a space in their order, without those moved to the trash.
QList<QJsonObject> ideasOf(const DataSet &db, const QString &spaceId);

// What a user may do in a space: the role of an active membership, the lock and the trash.
struct Rights {
    QString role; // "host", "editor", "commenter"; empty without an active membership
    bool locked = false;
    bool trashed = false;

    bool member() const { return !role.isEmpty(); }
    // Hosts and editors edit unless the space is locked or in the trash.
    bool canEdit() const;
    // Editors comment; so do commenters, unless the space is locked (the trash does not stop them).
    bool canComment() const;
    bool isHost() const { return role == QLatin1String("host"); }
};

Rights rightsIn(const DataSet &db, const QString &spaceId, const QString &userId);

// Each throws a readable error unless the caller has that right in the space.
Rights requireReader(FunctionContext &context, const QString &spaceId);
Rights requireEditor(FunctionContext &context, const QString &spaceId);
Rights requireCommenter(FunctionContext &context, const QString &spaceId);

// An idea that is not in the trash (or, with `evenRemoved`, any idea), or a thrown "Idea not found".
QJsonObject &requireIdea(DataSet &db, const QString &ideaId, bool evenRemoved = false);
// A block that has not been deleted (or, with `evenRemoved`, any block), or a thrown "Block not found".
QJsonObject &requireBlock(DataSet &db, const QString &blockId, bool evenRemoved = false);

// Records new activity in a space: other members see it as unread, the one who acted does not.
void touchActivity(FunctionContext &context, const QString &spaceId);

} // namespace model

} // namespace tarnu::devserver
