// Reading and changing the demo data model shared by the backend modules: spaces, memberships,
// people. Tables: users, spaces, members, ideas, blocks, notifications, decisions.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace tarnu::devserver {

class DataSet;

namespace model {

inline const QString kUsers = QStringLiteral("users");
inline const QString kSpaces = QStringLiteral("spaces");
inline const QString kMembers = QStringLiteral("members");
inline const QString kIdeas = QStringLiteral("ideas");
inline const QString kBlocks = QStringLiteral("blocks");
inline const QString kNotifications = QStringLiteral("notifications");
inline const QString kDecisions = QStringLiteral("decisions");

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

// The ideas of a space in their order.
QList<QJsonObject> ideasOf(const DataSet &db, const QString &spaceId);

} // namespace model

} // namespace tarnu::devserver
