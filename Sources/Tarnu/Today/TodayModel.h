// What the today page, its space tiles and its invitation rows work out from the hub's records:
// plain functions over JSON, so every rule can be checked without a widget.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Tokens.h"

namespace tarnu::Today {

// ---- the page ----------------------------------------------------------------------------------

// Which sections the page shows, top to bottom.
enum class Section { invitations, needsYou, spaces, decisions };

// While the overview has no result only needs-you and spaces show (as skeletons); afterwards
// invitations and decisions join them when they have something to show.
QList<Section> sections(bool overviewLoaded, qsizetype invitations, qsizetype decisions);

// The elements of a live result when it is an array; anything else (no result yet, null, an
// object) is the empty list.
QList<JSON> listOf(const std::optional<JSON> &value);

// The recent decisions shown: the first five, in the server's order.
constexpr int kDecisionsShown = 5;
QList<JSON> shownDecisions(const std::optional<JSON> &value);

// The eyebrow over the title: weekday, month and day in full, in the locale's own order and
// digits ("Monday, December 14" / its Arabic form), for the calendar day of `now` in local time.
QString eyebrowDate(const Copy &copy, const QDateTime &now);

// The adaptive grid of tiles: as many columns of at least kMinColumn as fit, kSpacing apart,
// sharing the width equally; always at least one.
constexpr int kMinColumn = 220;
constexpr int kSpacing = 12;
int columnCount(int width);

// ---- decisions ---------------------------------------------------------------------------------

struct Decision {
    QString text;
    QString spaceTopic;
    std::optional<QDateTime> decidedAt;
    std::optional<QString> spaceId; // absent unless a string
    std::optional<QString> ideaId; // absent unless a string
    // The decision's own block in that idea, where opening it lands; absent unless a string.
    std::optional<QString> blockId;
};
Decision readDecision(const JSON &record);
// "{space} · {time}" with the relative time of the decision (empty without a date).
QString decisionWhere(const Decision &decision, const Copy &copy, const QDateTime &now);

// ---- space tiles -------------------------------------------------------------------------------

constexpr int kStripCap = 24;

struct Tile {
    QString id;
    QString topic;
    bool pinned = false;
    bool unread = false;
    QStringList statuses; // every status, a non-string element as the empty text
    QList<JSON> people;
    std::optional<QDateTime> latestActivity;

    int decided() const;
    int total() const { return int(statuses.size()); }
};
Tile readTile(const JSON &card);
// "{decided} of {total} decided" over every status; without ideas, the time of the last activity.
QString tileCaption(const Tile &tile, const Copy &copy, const QDateTime &now);

// The statuses the strip draws: the first 24, in order.
QStringList stripStatuses(const QStringList &statuses);
// The colour of a segment: decided, parked and discussing have their own, the rest one quiet tone.
quint32 ColorScheme::*stripColor(const QString &status);

// ---- invitations -------------------------------------------------------------------------------

struct Invitation {
    QString id; // the row's identity
    QString title; // "spaceTopic", else "topic"
    QString avatarName; // the inviter's name, else the space topic
    std::optional<QString> avatarImage;
    std::optional<QString> inviterName; // absent unless a string
    QString memberId; // "memberId", else the record's id
    std::optional<QString> spaceId; // absent unless a string
};
Invitation readInvitation(const JSON &record);
// "{name} invited you", with "Someone" for an invitation without an inviter's name.
QString invitedBy(const Invitation &invitation, const Copy &copy);

} // namespace tarnu::Today
