// Feeds arbitrary JSON to the record readers and the text builders that feed the screens: the
// same value read as a notification (inbox and hub texts), a space card (today's tiles), a
// decision, an invitation, a search result and a block (poll, checklist, pros and cons, answers),
// with the copy table filling its sentences and wording its times from the record's numbers.
// Every number that becomes a date, an id or a count must pass the guarded conversion (UBSan
// stops on an out-of-range cast), and the text budget's bounds must hold on the input as text.
#include <cstddef>
#include <cstdint>

#include "../Support/Graphemes.h"

#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Blocks/ProsConsBody.h"
#include "Tarnu/Lists/ListsLogic.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/HubWording.h"
#include "Tarnu/Today/TodayModel.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Member.h"
#include "TarnuCore/Records/Room.h"
#include "TarnuCore/Records/SearchResult.h"
#include "TarnuCore/Records/SpaceCard.h"
#include "TarnuCore/TextBudget.h"

using namespace tarnu;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The sentences the builders reach, as the copy table words them.
const char kTable[] = R"({"t": {
  "shellTime": {"justNow": "Just now", "minutes": {"one": "{count} minute ago", "other": "{count} minutes ago"},
    "hours": {"one": "{count} hour ago", "other": "{count} hours ago"}, "yesterday": "Yesterday",
    "days": {"one": "{count} day ago", "other": "{count} days ago"}},
  "notifyCopy": {"dueToday": "today", "dueTomorrow": "tomorrow", "someone": "Someone",
    "mention": {"title": "{actor} mentioned you", "body": "{excerpt} in {idea} · {space} · due {due}"},
    "decision": {"title": "{idea} was decided", "body": "{space}: {decision}"}}},
  "blocks": {"meta": {"progress": "{done} of {total} done",
    "moreRows": {"one": "{count} more entry not shown", "other": "{count} more entries not shown"}}}})";

void budget(const QString &text)
{
    constexpr qsizetype kCap = 40;
    const QString fitted = TextBudget::name(text, kCap);
    check(test::graphemeCount(fitted) <= kCap + 1); // and the ellipsis
    for (const QChar c : fitted)
        check(c.unicode() < 0x202A || c.unicode() > 0x202E);
    const QString capped = TextBudget::capMarks(text);
    int marks = 0;
    for (const QChar c : capped) {
        const auto category = c.category();
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
        marks = mark ? marks + 1 : 0;
        check(marks <= TextBudget::kMarksPerBase);
    }
    for (qsizetype units : {qsizetype(0), qsizetype(1), qsizetype(7), kCap}) {
        const qsizetype end = TextBudget::cut(text, units);
        check(end >= 0 && end <= std::max(units, qsizetype(0)) && end <= text.size());
        check(end == 0 || end == text.size() || !text.at(end - 1).isHighSurrogate());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArrayView bytes(data, qsizetype(size));
    budget(QString::fromUtf8(bytes));
    const std::optional<JSON> parsed = JSON::parse(bytes);
    if (!parsed)
        return 0;
    const JSON &r = *parsed;
    static const Copy copy(QStringLiteral("en"), QByteArray(kTable));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

    // The guarded conversions, on whatever numbers the record holds.
    for (const char *key : {"createdAt", "dueAt", "id", "itemId", "_creationTime", "latestActivityAt"}) {
        if (const auto ms = Records::msMember(r, key))
            check(*ms >= -8640000000000000 && *ms <= 8640000000000000);
        Records::dateMember(r, key);
        Records::wholeMember(r, key);
        if (const auto n = Records::number(r, key)) {
            copy.ago(*n, now);
            lists::dueText(*n, Copy());
        }
    }

    // A notification: inbox row, hub sentence.
    const lists::InboxTexts inbox = lists::inboxTexts(r, copy, now);
    budget(inbox.title);
    HubWording::render(r, copy, now, true);
    lists::isRead(r);
    lists::checklistItemNumber(r);
    lists::toggleArgs(r);
    lists::actionKey(r);

    // A space card, a decision and an invitation on today's page.
    const Today::Tile tile = Today::readTile(r);
    Today::tileCaption(tile, copy, now);
    Today::stripStatuses(tile.statuses);
    Today::decisionWhere(Today::readDecision(r), copy, now);
    Today::invitedBy(Today::readInvitation(r), copy);
    SpaceCard::topic(r);
    Room::topic(r);
    Room::canEdit(r);
    Idea::title(r);
    Idea::status(r);
    const SearchResult result = SearchResult::read(r);
    lists::placeLine(result, true);

    // A block: its content through the bodies' readers.
    const JSON content = Block::content(r);
    Block::creationTime(r);
    Block::answers(content);
    Block::copyText(content);
    Block::category(content);
    const Poll::Tally tally = Poll::tally(content, QStringLiteral("me"));
    check(tally.total >= 0 && tally.leadingCount <= tally.total);
    Checklist::progress(content);
    ProsCons::side(content, true, QStringLiteral("For"));
    for (const JSON &element : content["options"])
        Block::elementId(element);

    // Sentences filled with what the record says.
    QHash<QString, QString> vars;
    for (const auto &[key, value] : r["params"].members()) {
        if (value.isString())
            vars.insert(key, value.toString());
    }
    if (const auto tmpl = Records::text(r, "template"))
        Copy::fill(*tmpl, vars);
    return 0;
}
