/*
 * These are plain functions that turn the hub's JSON records into what the today page shows.
 * sections picks the visible sections. readTile, readDecision and readInvitation parse records
 * through the Records helpers into small structs. The caption and label functions fill Copy
 * templates from those structs. Text typed by people is wrapped in Unicode directional isolates
 * before it is placed inside a sentence.
 */
#include "Tarnu/Today/TodayModel.h"

#include "TarnuCore/Records/Member.h"
#include "TarnuCore/Records/SpaceCard.h"

#include <algorithm>
#include <cmath>

namespace tarnu::Today {

namespace {

// Text written by people, set apart from the sentence around it so that its direction does not
// reorder its neighbours ("خطة · 2 days ago" keeps the 2 with its words).
QString isolated(const QString &text)
{
    if (text.isEmpty())
        return text;
    // The marks are FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE. Empty text stays empty, so
    // no bare marks are left behind.
    return QChar(0x2068) + text + QChar(0x2069);
}

// Milliseconds since 1970 as a date; anything but a finite number is no date.
std::optional<QDateTime> dateOf(const JSON &record, const char *key)
{
    return Records::dateMember(record, key);
}

} // namespace

QList<Section> sections(bool overviewLoaded, qsizetype invitations, qsizetype decisions)
{
    // While loading, the invitation and decision counts are ignored.
    if (!overviewLoaded)
        return {Section::needsYou, Section::spaces};
    QList<Section> shown;
    if (invitations > 0)
        shown << Section::invitations;
    shown << Section::needsYou << Section::spaces;
    if (decisions > 0)
        shown << Section::decisions;
    return shown;
}

QList<JSON> listOf(const std::optional<JSON> &value)
{
    if (!value || !value->isArray())
        return {};
    const auto elements = value->elements();
    // The array's elements are copied into a list in their original order.
    return QList<JSON>(elements.begin(), elements.end());
}

QList<JSON> shownDecisions(const std::optional<JSON> &value)
{
    // mid(0, 5) takes the first five, or all of them when there are fewer.
    return listOf(value).mid(0, kDecisionsShown);
}

QString eyebrowDate(const Copy &copy, const QDateTime &now)
{
    return copy.weekdayMonthAndDay(now.toLocalTime().date());
}

int columnCount(int width)
{
    // Each column counts as 220 + 12 and one extra gap is added to the width. Width 452 gives 464
    // / 232 = 2 columns; width 451 gives 1. A zero or negative width still gives 1.
    return std::max(1, (width + kSpacing) / (kMinColumn + kSpacing));
}

Decision readDecision(const JSON &record)
{
    Decision d;
    // A missing or non-text member becomes the empty text.
    d.text = Records::text(record, "text").value_or(QString());
    d.spaceTopic = Records::text(record, "spaceTopic").value_or(QString());
    d.decidedAt = dateOf(record, "decidedAt");
    d.spaceId = Records::text(record, "spaceId");
    d.ideaId = Records::text(record, "ideaId");
    d.blockId = Records::text(record, "blockId");
    return d;
}

QString decisionWhere(const Decision &decision, const Copy &copy, const QDateTime &now)
{
    return Copy::fill(copy[u"t.hubPage.decisionWhere"],
        {{QStringLiteral("space"), isolated(decision.spaceTopic)},
            {QStringLiteral("time"), copy.ago(decision.decidedAt, now)}});
}

int Tile::decided() const
{
    // Only the exact lowercase text counts, as in stripColor.
    return int(std::count(statuses.begin(), statuses.end(), QStringLiteral("decided")));
}

Tile readTile(const JSON &card)
{
    Tile t;
    t.id = card.id();
    t.topic = SpaceCard::topic(card);
    t.pinned = SpaceCard::isPinned(card);
    t.unread = SpaceCard::hasUnread(card);
    const JSON statuses = Records::member(card, "ideaStatuses", JSON::Kind::Array);
    if (statuses.isArray()) {
        t.statuses.reserve(statuses.size());
        for (const JSON &s : statuses)
            t.statuses << s.toString();
    }
    // People are kept as raw records; anything but an array gives none.
    t.people = listOf(Records::member(card, "people", JSON::Kind::Array));
    t.latestActivity = dateOf(card, "latestActivityAt");
    return t;
}

QString tileCaption(const Tile &tile, const Copy &copy, const QDateTime &now)
{
    // The total counts every status, including those past the 24 the strip draws.
    if (tile.total() > 0) {
        return Copy::fill(copy[u"t.hubPage.statusStrip"],
            {{QStringLiteral("decided"), copy.number(tile.decided())},
                {QStringLiteral("total"), copy.number(tile.total())}});
    }
    return copy.ago(tile.latestActivity, now);
}

QStringList stripStatuses(const QStringList &statuses)
{
    return statuses.mid(0, kStripCap);
}

quint32 ColorScheme::*stripColor(const QString &status)
{
    // Exact texts: "Decided" is not "decided".
    if (status == u"decided")
        return &ColorScheme::outcome;
    if (status == u"parked")
        return &ColorScheme::fill;
    if (status == u"discussing")
        return &ColorScheme::lineStrong;
    // Every other status, including "open" and the empty text, shares this tone.
    return &ColorScheme::lineMid;
}

Invitation readInvitation(const JSON &record)
{
    Invitation i;
    i.id = record.id();
    const JSON inviter = Records::member(record, "inviter", JSON::Kind::Object);
    i.inviterName = Records::text(inviter, "name");
    i.avatarImage = Records::text(inviter, "imageUrl");
    const std::optional<QString> spaceTopic = Records::text(record, "spaceTopic");
    // The avatar falls back from the inviter's name to the space topic, then to the empty text.
    i.avatarName = i.inviterName.value_or(spaceTopic.value_or(QString()));
    // spaceTopic wins over topic, even when both exist.
    i.title = spaceTopic.value_or(Records::text(record, "topic").value_or(QString()));
    // Without a text memberId, the record's own id stands in.
    i.memberId = Records::text(record, "memberId").value_or(record.id());
    i.spaceId = Records::text(record, "spaceId");
    return i;
}

QString invitedBy(const Invitation &invitation, const Copy &copy)
{
    return Copy::fill(copy[u"t.hubPage.invitedBy"],
        {{QStringLiteral("name"),
            invitation.inviterName ? isolated(*invitation.inviterName) : copy[u"t.notifyCopy.someone"]}});
}

} // namespace tarnu::Today
