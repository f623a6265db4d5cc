#include "Tarnu/Lists/ListsLogic.h"

#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/HubWording.h"
#include "Tarnu/Navigation/Router.h"
#include "TarnuCore/Records/Member.h"

#include "TarnuCore/TextBudget.h"

#include <cmath>

namespace tarnu::lists {

using Records::number;
using Records::text;

namespace {

// Names, topics and excerpts written by users, each set apart in the worded text (first strong
// isolate … pop directional isolate), so that an Arabic name in an English sentence, or the
// reverse, keeps both its own order and the sentence's.
QString isolated(QString worded, const JSON &params)
{
    for (const char *key : {"actorName", "spaceTopic", "excerpt", "ideaTitle"}) {
        const auto value = Records::trimmedText(params, key);
        if (!value)
            continue;
        const QString shown = qstrcmp(key, "actorName") == 0 || qstrcmp(key, "spaceTopic") == 0
            ? *value
            : HubWording::excerpt(*value);
        const qsizetype at = worded.indexOf(shown);
        if (at < 0 || (at > 0 && worded.at(at - 1) == QChar(0x2068)))
            continue;
        worded.insert(at + shown.size(), QChar(0x2069));
        worded.insert(at, QChar(0x2068));
    }
    return worded;
}

// The actor and the space of a notification the client has no sentence for, each set apart:
// "Omar · Launch plan".
QString whoAndWhere(const JSON &params)
{
    QStringList parts;
    for (const char *key : {"actorName", "spaceTopic"}) {
        if (const auto value = Records::trimmedText(params, key))
            parts << UserTexts::isolate(*value);
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace

bool isRead(const JSON &notification)
{
    return Records::isTrue(notification, "read");
}

QList<JSON> inboxRows(const std::optional<JSON> &inbox, bool unreadOnly)
{
    QList<JSON> rows;
    if (!inbox || !inbox->isArray())
        return rows;
    for (const JSON &element : *inbox) {
        if (!unreadOnly || !isRead(element))
            rows.append(element);
    }
    return rows;
}

InboxTexts inboxTexts(const JSON &notification, const Copy &copy, const QDateTime &now)
{
    // A kind this version has no wording for would otherwise show its copy keys: the record's own
    // title and body stand in, as for a notification without a kind.
    const bool own = wordedByServer(notification, copy);
    const HubWording::Rendered rendered = own
        ? HubWording::Rendered {text(notification, "title").value_or(QString()),
            text(notification, "body").value_or(QString())}
        : HubWording::render(notification, copy, now);
    const JSON params = Records::member(notification, "params", JSON::Kind::Object);
    InboxTexts texts;
    texts.title = own ? rendered.title : isolated(rendered.title, params);
    texts.body = own ? rendered.body : isolated(rendered.body, params);
    texts.ownTitle = own;
    texts.ownBody = own;
    if (own && texts.title.trimmed().isEmpty()) {
        // No wording and no texts of its own: never a blank row.
        texts.title = copy[u"t.hubPage.unreadActivity"];
        texts.ownTitle = false;
        if (texts.body.trimmed().isEmpty()) {
            texts.body = whoAndWhere(params);
            texts.ownBody = false;
        }
    }
    texts.avatarName = text(params, "actorName")
                           .value_or(rendered.title.trimmed().isEmpty() ? texts.title : rendered.title);
    texts.avatarUrl = text(params, "actorImageUrl");
    if (const auto created = Records::dateMember(notification, "createdAt"))
        texts.age = copy.ago(*created, now);
    texts.path = text(notification, "path");
    return texts;
}

bool wordedByServer(const JSON &notification, const Copy &copy)
{
    const auto kind = text(notification, "kind");
    if (!kind || kind->isEmpty())
        return true;
    const QString key
        = QStringLiteral("t.notifyCopy.") + HubWording::keyWord(*kind) + QStringLiteral(".title");
    return copy[key] == key;
}

Args notificationIds(const JSON &notification)
{
    return {{QStringLiteral("ids"), QStringList {notification.id()}}};
}

QString pageOpts(int numItems)
{
    // Written by hand: the count as a double ("50.0"), and the cursor of the first page.
    return QStringLiteral("{\"numItems\":%1.0,\"cursor\":null}").arg(numItems);
}

Args actionsArgs(bool includeDone)
{
    return {{QStringLiteral("paginationOpts"), ConvexJSON {pageOpts(50)}},
        {QStringLiteral("includeDone"), includeDone}};
}

QList<JSON> actionItems(const std::optional<JSON> &result)
{
    if (!result)
        return {};
    const JSON page = Records::member(*result, "page", JSON::Kind::Array);
    return QList<JSON>(page.begin(), page.end());
}

QList<ActionGroup> groupActions(const QList<JSON> &items)
{
    QList<ActionGroup> groups;
    QHash<QString, qsizetype> index;
    for (const JSON &item : items) {
        const QString key = text(item, "spaceId").value_or(QString());
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, groups.size());
            groups.append({key, text(item, "spaceTopic").value_or(QString()), {}});
        }
        groups[*found].items.append(item);
    }
    return groups;
}

std::optional<qint64> checklistItemNumber(const JSON &item)
{
    const auto id = number(item, "itemId");
    if (!id)
        return 0;
    return Records::whole(*id);
}

std::optional<Args> toggleArgs(const JSON &item)
{
    const auto itemId = checklistItemNumber(item);
    if (!itemId)
        return std::nullopt;
    return Args {{QStringLiteral("blockId"), text(item, "blockId").value_or(QString())},
        {QStringLiteral("itemId"), double(*itemId)}};
}

QString dueText(double ms, const Copy &copy)
{
    const qint64 at = Records::wholeMs(ms).value_or(0);
    return copy.shortMonthAndDay(QDateTime::fromMSecsSinceEpoch(at).toLocalTime().date());
}

bool isOverdue(double ms, bool done, const QDateTime &now)
{
    return !done && ms < double(now.toMSecsSinceEpoch());
}

QString actionKey(const JSON &item)
{
    const auto itemId = checklistItemNumber(item);
    return text(item, "blockId").value_or(QString()) + u'#'
        + (itemId ? QString::number(*itemId) : QStringLiteral("?") + item.raw());
}

namespace {

// Spaces of every kind and the tab; line breaks are left where they are.
bool isBlank(QChar c)
{
    if (c == u'\t')
        return true;
    if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0B)
        || c == QChar(0x0C) || c == QChar(0x85))
        return false;
    return c.category() == QChar::Separator_Space;
}

} // namespace

QString effectiveQuery(const QString &typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    while (start < end && isBlank(typed.at(start)))
        ++start;
    while (end > start && isBlank(typed.at(end - 1)))
        --end;
    return typed.mid(start, end - start);
}

int characterCount(const QString &text)
{
    return int(TextBudget::graphemes(text));
}

bool isSearchable(const QString &effective)
{
    return characterCount(effective) >= kMinQueryLength;
}

Args searchArgs(const QString &effective)
{
    return {{QStringLiteral("q"), effective}, {QStringLiteral("limit"), kSearchLimit}};
}

QString placeLine(const SearchResult &result, bool isolate)
{
    QStringList parts;
    for (const std::optional<QString> &part : {result.spaceTopic, result.ideaTitle}) {
        if (part && !part->isEmpty())
            parts << (isolate ? QChar(0x2068) + *part + QChar(0x2069) : *part);
    }
    return parts.join(QStringLiteral(" · "));
}

bool openPlace(Router *router, const std::optional<QString> &spaceId, const std::optional<QString> &ideaId,
    const std::optional<QString> &blockId)
{
    // A space screen for no space would show nothing useful and could not be left by its own id.
    if (!router || !spaceId || spaceId->isEmpty())
        return false;
    router->setFocusIdea(ideaId, blockId);
    router->go(Destination::space(*spaceId));
    return true;
}

} // namespace tarnu::lists
