// search: spaces, ideas and blocks of the user's spaces whose text holds the query.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace tarnu::devserver {

namespace {

using namespace model;

// The default limit applies when "limit" is absent or not finite. The maximum bounds any request,
// and kSnippetLength is the width of the text around a match.
constexpr int kDefaultLimit = 20;
constexpr int kMaxLimit = 50;
constexpr qsizetype kSnippetLength = 120;

// The match with some context around it, cut at whole characters.
QString snippet(const QString &text, qsizetype at, qsizetype length)
{
    // simplified collapses runs of whitespace and trims the ends. A flattened text of 120
    // characters or fewer is returned whole, with no ellipsis.
    const QString flat = text.simplified();
    if (flat.size() <= kSnippetLength)
        return flat;
    // The match is looked for again in the flattened text, because collapsing whitespace shifts
    // positions away from at. If it is not found, indexOf gives -1 and the window falls back to
    // the start.
    const qsizetype match
        = std::max<qsizetype>(0, flat.indexOf(text.mid(at, length).simplified(), 0, Qt::CaseInsensitive));
    // The window starts 40 characters before the match. For example, a match at 100 in a
    // 500-character text gives start 60, end 180 and an ellipsis on both sides.
    qsizetype start = std::max<qsizetype>(0, match - 40);
    // Stepping back here, and forward at the end, keeps a surrogate pair from being split at the
    // cut. The window can then be one character wider than kSnippetLength.
    if (start > 0 && start < flat.size() && flat.at(start).isLowSurrogate())
        --start;
    qsizetype end = std::min(flat.size(), start + kSnippetLength);
    if (end < flat.size() && flat.at(end).isLowSurrogate())
        ++end;
    return (start > 0 ? QStringLiteral("…") : QString()) + flat.mid(start, end - start)
        + (end < flat.size() ? QStringLiteral("…") : QString());
}

// The texts of a block worth searching: its text, question or title, and its options or items.
QStringList blockTexts(const QJsonObject &block)
{
    // The order of these texts matters, because Collector takes its snippet from the first text
    // that matches. Scalar members come before list entries. List entries without "text" add an
    // empty string, which a non-empty query never matches.
    const QJsonObject content = block.value(QStringLiteral("content")).toObject();
    QStringList texts;
    for (const QString &member :
        {QStringLiteral("text"), QStringLiteral("question"), QStringLiteral("title")}) {
        if (content.value(member).isString())
            texts.append(content.value(member).toString());
    }
    for (const QString &member :
        {QStringLiteral("rationale"), QStringLiteral("fileName"), QStringLiteral("url")}) {
        if (content.value(member).isString())
            texts.append(content.value(member).toString());
    }
    for (const QString &list : {QStringLiteral("options"), QStringLiteral("items"), QStringLiteral("answers"),
             QStringLiteral("pros"), QStringLiteral("cons")}) {
        for (const QJsonValue &entry : content.value(list).toArray())
            texts.append(entry.toObject().value(QStringLiteral("text")).toString());
    }
    return texts;
}

// The words of a rich-text body: every "text" member of its nodes, in reading order.
void bodyWords(const QJsonValue &node, QStringList &words, int depth = 0)
{
    // The depth limit stops recursion on bodies nested more than 64 levels, keeping whatever words
    // were found above that level.
    if (depth > 64)
        return;
    if (node.isArray()) {
        for (const QJsonValue &child : node.toArray())
            bodyWords(child, words, depth + 1);
        return;
    }
    // A node that is neither array nor object converts to an empty object, so scalars add no
    // words. A node without "content" passes undefined on, which likewise adds nothing.
    const QJsonObject object = node.toObject();
    if (object.value(QStringLiteral("text")).isString())
        words.append(object.value(QStringLiteral("text")).toString());
    bodyWords(object.value(QStringLiteral("content")), words, depth + 1);
}

QString bodyText(const QJsonObject &idea)
{
    QJsonValue document = idea.value(QStringLiteral("body"));
    // A "bodyJson" string takes precedence over "body". Text that does not parse yields an empty
    // object, so the idea then contributes no body words.
    if (idea.value(QStringLiteral("bodyJson")).isString())
        document
            = QJsonDocument::fromJson(idea.value(QStringLiteral("bodyJson")).toString().toUtf8()).object();
    QStringList words;
    bodyWords(document, words);
    return words.join(QLatin1Char(' '));
}

// Texts compare in their composed form, so a letter typed as a base and a combining mark finds
// the same letter stored precomposed (and the other way round).
QString composed(const QString &text)
{
    // NFC composition is applied to both the query and every searched text before they are
    // compared case-insensitively.
    return text.normalized(QString::NormalizationForm_C);
}

// Collector gathers results in the order they are offered, up to the limit. The caller offers
// spaces, then ideas, then blocks, so a full collector silently ignores everything offered later.
class Collector {
public:
    Collector(const QString &query, int limit)
        : m_query(composed(query))
        , m_limit(limit)
    {
    }

    bool full() const { return m_results.size() >= m_limit; }
    QJsonArray results() const { return m_results; }

    // Adds a result when one of the texts holds the query; the first such text gives the snippet.
    void offer(const QStringList &texts, QJsonObject result)
    {
        if (full())
            return;
        for (const QString &stored : texts) {
            const QString text = composed(stored);
            const qsizetype at = text.indexOf(m_query, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            // The snippet is cut from the composed text, so it can differ from the stored text in
            // how accented letters are encoded.
            result.insert(QStringLiteral("snippet"), snippet(text, at, m_query.size()));
            m_results.append(result);
            return;
        }
    }

private:
    QString m_query;
    int m_limit;
    QJsonArray m_results;
};

[[maybe_unused]] const bool registered = [] {
    Registry::shared().add({QStringLiteral("search:query"), FunctionKind::Query,
        {{QStringLiteral("q"), ArgType::String}, {QStringLiteral("limit"), ArgType::Number, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            // The query is trimmed, so a whitespace-only query returns an empty result list.
            const QString query = argText(args, QStringLiteral("q")).trimmed();
            const double requested = argNumber(args, QStringLiteral("limit"), kDefaultLimit);
            // The requested limit is truncated, then clamped to the range 1 to 50. For example,
            // 3.9 gives 3, 0 gives 1, 80 gives 50 and NaN gives 20.
            const int limit
                = std::isfinite(requested) ? std::clamp(int(requested), 1, kMaxLimit) : kDefaultLimit;
            Collector collector(query, limit);
            if (query.isEmpty())
                return QJsonObject {{QStringLiteral("results"), QJsonArray()}};
            const QList<QString> spaceIds = visibleSpaceIds(context.db, context.userId);
            // topicOf looks the space up again on every call. A missing space gives an empty
            // topic, which matches no non-empty query.
            auto topicOf = [&](const QString &spaceId) {
                const QJsonObject *space = context.db.find(kSpaces, spaceId);
                return space ? space->value(QStringLiteral("topic")).toString() : QString();
            };
            // Each space is matched only on its topic, and spaces are offered before any idea or
            // block.
            for (const QString &spaceId : spaceIds) {
                collector.offer({topicOf(spaceId)},
                    {{QStringLiteral("kind"), QStringLiteral("space")}, {QStringLiteral("spaceId"), spaceId},
                        {QStringLiteral("spaceTopic"), topicOf(spaceId)}});
            }
            for (const QString &spaceId : spaceIds) {
                for (const QJsonObject &idea : ideasOf(context.db, spaceId)) {
                    // An idea is matched on its title, then its description, then its flattened
                    // body, and the first of these that holds the query gives the snippet.
                    collector.offer({idea.value(QStringLiteral("title")).toString(),
                                        idea.value(QStringLiteral("description")).toString(), bodyText(idea)},
                        {{QStringLiteral("kind"), QStringLiteral("idea")},
                            {QStringLiteral("spaceId"), spaceId},
                            {QStringLiteral("spaceTopic"), topicOf(spaceId)},
                            {QStringLiteral("ideaId"), idea.value(QStringLiteral("_id"))},
                            {QStringLiteral("ideaTitle"), idea.value(QStringLiteral("title")).toString()}});
                }
            }
            // Blocks are scanned in table order, not grouped by space. Blocks whose idea is
            // missing or removed, or that are removed themselves, are skipped.
            for (const QJsonObject &block : context.db.rows(kBlocks)) {
                const QString ideaId = block.value(QStringLiteral("ideaId")).toString();
                const QJsonObject *idea = context.db.find(kIdeas, ideaId);
                if (!idea || isSet(*idea, QStringLiteral("removedAt"))
                    || isSet(block, QStringLiteral("removedAt")))
                    continue;
                const QString spaceId = idea->value(QStringLiteral("spaceId")).toString();
                if (!spaceIds.contains(spaceId))
                    continue;
                // The result kind is the block's own "type", so block results carry that type name
                // rather than a fixed kind.
                collector.offer(blockTexts(block),
                    {{QStringLiteral("kind"), block.value(QStringLiteral("type")).toString()},
                        {QStringLiteral("spaceId"), spaceId},
                        {QStringLiteral("spaceTopic"), topicOf(spaceId)}, {QStringLiteral("ideaId"), ideaId},
                        {QStringLiteral("ideaTitle"), idea->value(QStringLiteral("title")).toString()},
                        {QStringLiteral("blockId"), block.value(QStringLiteral("_id"))}});
            }
            return QJsonObject {{QStringLiteral("results"), collector.results()}};
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
