/*
 * Reads a block record and its type-specific content through the Records member readers, turning
 * missing or mistyped members into defaults, and builds the content objects a new comment, poll,
 * checklist, decision or link block starts with. The builders share one text path: fieldText
 * trims, then cut keeps a number of grapheme clusters measured by TextBudget, and keptRows applies
 * that path to each row while numbering the rows it keeps. Neither readers nor builders keep
 * state, so they may be called in any order.
 */
#include "TarnuCore/Records/Block.h"

#include "TarnuCore/Records/Member.h"
#include "TarnuCore/TextBudget.h"

#include <QUrl>

#include <cmath>

namespace tarnu::Block {

namespace {

// Built from an empty member list so that content() hands back an object rather than null, and
// callers can read members from it like any other record.
JSON emptyObject()
{
    return JSON::object(QList<JSON::Member> {});
}

// The rows that are not blank, trimmed and cut, at most `count` of them, numbered from 1.
QList<JSON> keptRows(const QStringList &rows, qsizetype limit, qsizetype count,
    const std::function<JSON(double, QString)> &make)
{
    QList<JSON> kept;
    for (const QString &row : rows) {
        // The cap is checked before a row is trimmed, so once `count` rows are kept the remaining
        // rows are never measured.
        if (kept.size() >= count)
            break;
        const QString text = fieldText(row, limit);
        if (text.isEmpty())
            continue;
        // The id is the kept count plus one, so blank rows leave no gap: rows {"a", "  ", "b"}
        // give ids 1 and 2.
        kept.append(make(double(kept.size() + 1), text));
    }
    return kept;
}

} // namespace

QString id(const JSON &block)
{
    return block.id();
}

QString type(const JSON &block)
{
    return text(block, "type");
}

JSON content(const JSON &block)
{
    // member() yields null for a missing or non-object "content"; the fallback turns that into {}
    // so callers read defaults from it instead of testing for null.
    const JSON value = Records::member(block, "content", JSON::Kind::Object);
    return value.isObject() ? value : emptyObject();
}

QString authorId(const JSON &block)
{
    return text(block, "authorId");
}

QString authorName(const JSON &block)
{
    return text(block, "authorName");
}

std::optional<QString> authorImageUrl(const JSON &block)
{
    return Records::text(block, "authorImageUrl");
}

std::optional<double> creationTime(const JSON &block)
{
    return Records::number(block, "_creationTime");
}

QString text(const JSON &object, const char *key)
{
    return Records::text(object, key).value_or(QString());
}

bool isOwn(const JSON &block, const QString &myId)
{
    // The empty-id test comes first: with `myId` empty, a block with no "authorId" would otherwise
    // match, since text() reads the missing member as empty too.
    return !myId.isEmpty() && authorId(block) == myId;
}

std::optional<QString> copyText(const JSON &content)
{
    // Keys are tried in this order and the first string wins, so content with "text": "" yields
    // the empty text even when it also has a "url".
    for (const char *key : {"text", "question", "url"}) {
        if (std::optional<QString> value = Records::text(content, key))
            return value;
    }
    return std::nullopt;
}

QStringList userIds(const JSON &list)
{
    QStringList ids;
    // Inside an array every entry is appended, so the result has one entry per array element and
    // positions line up with the list.
    if (!list.isArray())
        return ids;
    for (const JSON &entry : list)
        ids.append(entry.toString());
    return ids;
}

bool containsUser(const JSON &list, const QString &myId)
{
    if (myId.isEmpty() || !list.isArray())
        return false;
    for (const JSON &entry : list) {
        if (entry.isString() && entry.toString() == myId)
            return true;
    }
    return false;
}

JSON agrees(const JSON &content)
{
    const JSON list = Records::member(content, "agrees", JSON::Kind::Array);
    // The empty-array fallback keeps agrees(content).size() at 0 when the member is absent or of
    // another kind.
    return list.isArray() ? list : JSON::array({});
}

QStringList commentKinds()
{
    return {QStringLiteral("thought"), QStringLiteral("question"), QStringLiteral("support"),
        QStringLiteral("concern")};
}

QString category(const JSON &content)
{
    // Any string is returned as sent, even one not in commentKinds(); only a missing or non-string
    // "category" becomes kThought.
    return Records::text(content, "category").value_or(QString::fromLatin1(kThought));
}

QList<Answer> answers(const JSON &content)
{
    QList<Answer> result;
    // Each answer goes through the same readers as a block: authorName and text default to the
    // empty text, the image URL stays optional.
    for (const JSON &answer : Records::member(content, "answers", JSON::Kind::Array))
        result.append({answer.id(), text(answer, "authorName"), Records::text(answer, "authorImageUrl"),
            text(answer, "text")});
    return result;
}

bool pollClosed(const JSON &content)
{
    return Records::textIs(content, "status", u"closed");
}

bool itemDone(const JSON &item)
{
    // Read in place: a checklist's progress walks every item of it.
    const JSON *status = Records::peek(item, QLatin1StringView("status"), JSON::Kind::String);
    // The "done" status decides alone: an item with "status": "done" and "checked": false counts
    // as done; otherwise only a Boolean true "checked" does.
    if (status && status->toString() == u"done")
        return true;
    const JSON *checked = Records::peek(item, QLatin1StringView("checked"), JSON::Kind::Bool);
    return checked && checked->toBool();
}

qsizetype voteCount(const JSON &option)
{
    // Read in place: a poll's tally walks every option of it.
    const JSON *votes = Records::peek(option, QLatin1StringView("votes"), JSON::Kind::Array);
    // A missing or non-array "votes" counts as 0 votes.
    return votes ? votes->size() : 0;
}

bool decisionFinal(const JSON &content)
{
    return Records::textIs(content, "status", u"final");
}

std::optional<double> elementId(const JSON &element)
{
    // A missing or non-number id becomes 0 and so gives the id 0.0; whole() truncates toward zero,
    // so 3.9 gives 3.0 and -3.9 gives -3.0, while NaN, infinity or a value at or beyond 2^63 gives
    // nothing.
    const std::optional<qint64> id = Records::whole(Records::number(element, "id").value_or(0));
    if (!id)
        return std::nullopt;
    return double(*id);
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

qsizetype characterCount(QStringView text)
{
    return TextBudget::graphemes(text);
}

QString cut(const QString &text, qsizetype limit)
{
    // A zero or negative limit keeps nothing at all.
    if (limit <= 0)
        return {};
    if (text.size() <= limit)
        return text; // never more clusters than code units
    return text.left(TextBudget::graphemesEnd(text, limit));
}

QString fieldText(const QString &text, qsizetype limit)
{
    // Trimming first means leading white space never uses up any of the limit.
    return cut(trimmed(text), limit);
}

JSON commentContent(const QString &kind, const QString &typed)
{
    // `kind` is stored as given, not checked against commentKinds(); both lists start empty so
    // agrees() and answers() read zero entries for a new comment.
    return JSON::object(
        {{QStringLiteral("category"), kind}, {QStringLiteral("text"), fieldText(typed, kCommentLimit)},
            {QStringLiteral("agrees"), JSON::array()}, {QStringLiteral("answers"), JSON::array()}});
}

JSON pollContent(const QString &question, const QStringList &rows)
{
    // Each option's text is cut to kPollOptionLimit and the question to kPollQuestionLimit.
    const QList<JSON> options
        = keptRows(rows, kPollOptionLimit, kPollOptionCount, [](double id, QString text) {
              return JSON::object({{QStringLiteral("id"), id}, {QStringLiteral("text"), std::move(text)},
                  {QStringLiteral("votes"), JSON::array()}});
          });
    return JSON::object({{QStringLiteral("question"), fieldText(question, kPollQuestionLimit)},
        {QStringLiteral("options"), JSON::array(options)}, {QStringLiteral("status"), "open"}});
}

JSON checklistContent(const QString &title, const QStringList &rows)
{
    const QList<JSON> items
        = keptRows(rows, kChecklistItemLimit, kChecklistItemCount, [](double id, QString text) {
              // New items carry both flags in their not-done state, so itemDone() reads false for
              // each of them.
              return JSON::object({{QStringLiteral("id"), id}, {QStringLiteral("text"), std::move(text)},
                  {QStringLiteral("checked"), false}, {QStringLiteral("status"), "todo"}});
          });
    return JSON::object({{QStringLiteral("title"), fieldText(title, kChecklistTitleLimit)},
        {QStringLiteral("items"), JSON::array(items)}});
}

JSON decisionContent(const QString &text, const QString &rationale)
{
    // Status starts as "draft", so decisionFinal() is false for every newly built decision.
    return JSON::object({{QStringLiteral("text"), trimmed(text)},
        {QStringLiteral("rationale"), trimmed(rationale)}, {QStringLiteral("status"), "draft"}});
}

JSON linkContent(const QString &url, const QString &title)
{
    // The host fallback applies only when the title is blank after trimming; `url` itself is
    // stored exactly as passed, untrimmed.
    QString shown = trimmed(title);
    if (shown.isEmpty())
        shown = QUrl(url).host();
    return JSON::object({{QStringLiteral("url"), url}, {QStringLiteral("title"), shown},
        {QStringLiteral("note"), QString()}});
}

} // namespace tarnu::Block
