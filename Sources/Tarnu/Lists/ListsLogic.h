// What the inbox, my-actions and search pages make of their records, apart from any widget: which
// rows show, their texts, the arguments of their queries and writes, and where a row leads.
#pragma once

#include "TarnuCore/BackendArgs.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Records/SearchResult.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tarnu {

class Router;

namespace lists {

// ---- Inbox

// A notification is read only when its "read" is exactly true.
bool isRead(const JSON &notification);
// The notifications to list: nothing while loading (no value), none for a value that is not an
// array, and with `unreadOnly` only the unread ones, in the server's order.
QList<JSON> inboxRows(const std::optional<JSON> &inbox, bool unreadOnly);

// The texts of a row. A kind without wording in `copy` shows the record's own "title" and "body";
// where the record has none, the row still reads: the generic "New activity" as its title and the
// actor and the space as its body. The user-written parts of worded texts are isolated from the
// sentence around them.
struct InboxTexts {
    QString title;
    QString body;
    // The title and body are the record's own texts (shaped in their own direction), not the
    // client's sentences.
    bool ownTitle = false;
    bool ownBody = false;
    QString avatarName; // the actor, else the title
    std::optional<QString> avatarUrl;
    QString age; // empty without a numeric "createdAt"
    std::optional<QString> path;
};
InboxTexts inboxTexts(const JSON &notification, const Copy &copy, const QDateTime &now);

// Whether a row shows the record's own "title" and "body" (no kind, or one without wording).
bool wordedByServer(const JSON &notification, const Copy &copy);

// The one-element "ids" of a notification's read and unread writes.
Args notificationIds(const JSON &notification);

// ---- My actions

// The pagination options of the first page, as the ready JSON text the backend reads.
QString pageOpts(int numItems);
Args actionsArgs(bool includeDone);
// The "page" array of the result; empty for anything else.
QList<JSON> actionItems(const std::optional<JSON> &result);

struct ActionGroup {
    QString key; // the "spaceId" text, empty when missing
    QString title; // the first item's "spaceTopic"
    QList<JSON> items;
};
// Items gathered by space, the groups in the order their key first occurs, items in list order.
QList<ActionGroup> groupActions(const QList<JSON> &items);

// The checklist item number to send: "itemId" cut toward zero, 0 when missing; nothing when it is
// not finite or lies outside the signed 64-bit range (no write may carry another item's number).
std::optional<qint64> checklistItemNumber(const JSON &item);
// The toggle's arguments, or nothing when the item number cannot be sent.
std::optional<Args> toggleArgs(const JSON &item);

// Abbreviated month and day of a due moment ("Mar 5"), in the language's own digits, for its
// calendar day in local time.
QString dueText(double ms, const Copy &copy);
// A due moment earlier than `now` on an open item.
bool isOverdue(double ms, bool done, const QDateTime &now);
// Identity of an action across live updates: its checklist block and item number.
QString actionKey(const JSON &item);

// ---- Search

static constexpr int kMinQueryLength = 2;
static constexpr double kSearchLimit = 30;

// The query as sent: spaces of every kind and tabs trimmed at both ends; line breaks stay.
QString effectiveQuery(const QString &typed);
// User-perceived characters.
int characterCount(const QString &text);
bool isSearchable(const QString &effective);
Args searchArgs(const QString &effective);
// "topic · idea title", of those present and not empty; with `isolate` each part is set apart
// from the other (two topics in different scripts keep their own order on the page's line).
QString placeLine(const SearchResult &result, bool isolate = false);

// ---- Opening a place

// Focuses the idea, and the block of it the place names (or clears the focus), and then opens its
// space. A place without a space id opens nothing. Returns whether it opened.
bool openPlace(Router *router, const std::optional<QString> &spaceId, const std::optional<QString> &ideaId,
    const std::optional<QString> &blockId = std::nullopt);

} // namespace lists
} // namespace tarnu
