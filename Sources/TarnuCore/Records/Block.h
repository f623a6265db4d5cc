// The block record of an idea's column ("blocks:getByIdea") and the content of every block type:
// what each member reads as when it is missing or of another kind, the ids a write sends, and the
// content this client builds when it creates a block. Pure functions of the record.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnu::Block {

// A member counts only when it has the kind read here; anything else reads as the default.

// ---- The record --------------------------------------------------------------------------------

// The id every block write sends as "blockId": the record's JSON id ("_id" when it is a string).
QString id(const JSON &block);
// "type", else the empty text. Compared exactly, letter case included.
QString type(const JSON &block);
// "content" when it is an object, else an object with no members.
JSON content(const JSON &block);
// "authorId" / "authorName", else the empty text.
QString authorId(const JSON &block);
QString authorName(const JSON &block);
// "authorImageUrl" when it is a string.
std::optional<QString> authorImageUrl(const JSON &block);
// "_creationTime" (milliseconds since 1970) when it is a number.
std::optional<double> creationTime(const JSON &block);

// The text of `key` in `object`: the string, else the empty text (also when `object` is no object).
QString text(const JSON &object, const char *key);

// Whether the block is the user's own: its "authorId" equals `myId`. An empty id is nobody's, so
// a block without an author is never the user's, whoever is signed in.
bool isOwn(const JSON &block, const QString &myId);

// The text the card's copy item puts on the clipboard: the first of the content's "text",
// "question" and "url" that is a string decides, even when it is empty.
std::optional<QString> copyText(const JSON &content);

// ---- User ids ("agrees", "votes") -------------------------------------------------------------

// The entries of a list of user ids: strings as they are, any other entry as the empty text; a
// value that is no array holds none.
QStringList userIds(const JSON &list);
// Whether the list holds `myId`. The empty id matches nothing: neither a non-string entry nor a
// user whose record has no id yet counts as a match, and a value that is no array holds nobody.
bool containsUser(const JSON &list, const QString &myId);

// ---- Comments ----------------------------------------------------------------------------------

inline constexpr const char *kThought = "thought";
// The composer's kinds, in their order on screen.
QStringList commentKinds();
// "category", else "thought".
QString category(const JSON &content);
// "agrees" when it is an array, else an empty array: its size is the agreement count.
JSON agrees(const JSON &content);

struct Answer {
    QString id; // the answer's JSON id, its identity in the list
    QString authorName;
    std::optional<QString> authorImageUrl;
    QString text;
};
// The "answers" that are listed, in order (an element of another kind reads with empty members).
QList<Answer> answers(const JSON &content);

// ---- Polls, checklists, decisions --------------------------------------------------------------

// A poll is closed exactly when "status" is "closed".
bool pollClosed(const JSON &content);
// A checklist item is done when it is an object whose "status" is "done" or whose "checked" is
// the boolean true.
bool itemDone(const JSON &item);
// The entries of a poll option's "votes" when it is an array, else 0.
qsizetype voteCount(const JSON &option);
// A decision is final exactly when "status" is "final".
bool decisionFinal(const JSON &content);

// The id a write sends for a poll option or checklist item ("optionId", "itemId"): the element's
// numeric "id" cut toward zero (0 when it has none), as a whole-number double. Absent when that
// number is not finite or lies outside the signed 64-bit range: no write may be sent for it, as
// no whole number stands for it.
std::optional<double> elementId(const JSON &element);

// ---- Content built on create -------------------------------------------------------------------

inline constexpr int kCommentLimit = 300;
inline constexpr int kPollQuestionLimit = 100;
inline constexpr int kPollOptionLimit = 60;
inline constexpr int kPollOptionCount = 5;
inline constexpr int kChecklistTitleLimit = 150;
inline constexpr int kChecklistItemLimit = 150;
inline constexpr int kChecklistItemCount = 100;

// The text without white space and line breaks at either end.
QString trimmed(const QString &text);
// Characters as the user sees them (grapheme clusters), not code units.
qsizetype characterCount(QStringView text);
// The first `limit` user-perceived characters of `text` (the whole text when it is shorter).
QString cut(const QString &text, qsizetype limit);
// Trims, then cuts; the cut text is not trimmed again, so it may end in a space.
QString fieldText(const QString &text, qsizetype limit);

// {"category", "text", "agrees": [], "answers": []}
JSON commentContent(const QString &kind, const QString &typed);
// {"question", "options": [{"id", "text", "votes": []} …], "status": "open"}: the first five
// rows that are not blank after trimming, numbered 1, 2, 3 … among the kept rows.
JSON pollContent(const QString &question, const QStringList &rows);
// {"title", "items": [{"id", "text", "checked": false, "status": "todo"} …]}: up to 100 rows.
JSON checklistContent(const QString &title, const QStringList &rows);
// {"text", "rationale", "status": "draft"}: both trimmed, no limit.
JSON decisionContent(const QString &text, const QString &rationale);
// {"url", "title", "note": ""}: `url` is the normalised address; a blank title gives the
// address's host (the empty text without one).
JSON linkContent(const QString &url, const QString &title);

} // namespace tarnu::Block
