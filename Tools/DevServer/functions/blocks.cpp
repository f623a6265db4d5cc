// blocks: the blocks of an idea and every write on them. Creating checks the content's shape and
// keeps only the members of its type; votes, ticks, agreements and answers are changed here alone.
#include "data/DataSet.h"
#include "functions/Model.h"
#include "functions/Registry.h"

#include <QJsonArray>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <cmath>

namespace tarnu::devserver {

namespace {

using namespace model;

// The only categories a comment may be created with; a missing category reads as empty text, which
// is not among them, so it is refused as unknown category "".
const QStringList kCategories {QStringLiteral("thought"), QStringLiteral("question"),
    QStringLiteral("support"), QStringLiteral("concern")};

// Characters as the user sees them (grapheme clusters), not UTF-16 units.
qsizetype characters(const QString &text)
{
    // Each step to the next boundary closes one cluster, so a letter followed by a combining
    // accent counts as 1, and empty text counts 0 because the first step already fails.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

[[noreturn]] void badContent(const QString &why)
{
    // Being noreturn lets the checks below call it as the last step of a branch with no value to
    // return.
    throw FunctionError(QStringLiteral("Invalid content: %1").arg(why));
}

// A text member: a string whose trimmed form is not empty (unless `mayBeEmpty`) and that holds at
// most `limit` characters (no limit when 0).
QString text(const QJsonObject &object, const QString &member, qsizetype limit, bool mayBeEmpty = false)
{
    // The trim only decides emptiness. The untrimmed text is returned, and its untrimmed length is
    // held against the limit, so "  a  " passes as non-empty and counts 5 characters.
    const QJsonValue value = object.value(member);
    if (!value.isString())
        badContent(QStringLiteral("\"%1\" must be text").arg(member));
    const QString result = value.toString();
    if (!mayBeEmpty && result.trimmed().isEmpty())
        badContent(QStringLiteral("\"%1\" is empty").arg(member));
    if (limit > 0 && characters(result) > limit)
        badContent(QStringLiteral("\"%1\" is longer than %2 characters").arg(member).arg(limit));
    return result;
}

QString optionalText(const QJsonObject &object, const QString &member)
{
    // An absent member reads as empty text; a present one must be a string but may be empty.
    const QJsonValue value = object.value(member);
    if (value.isUndefined())
        return {};
    if (!value.isString())
        badContent(QStringLiteral("\"%1\" must be text").arg(member));
    return value.toString();
}

void optionalArray(const QJsonObject &object, const QString &member)
{
    // Only the shape is checked, and the list itself is never kept.
    const QJsonValue value = object.value(member);
    if (!value.isUndefined() && !value.isArray())
        badContent(QStringLiteral("\"%1\" must be a list").arg(member));
}

// The rows of a poll or checklist: objects with distinct whole-number ids and a text each.
QJsonArray rows(const QJsonObject &content, const QString &member, qsizetype least, qsizetype most,
    qsizetype textLimit, const std::function<QJsonObject(double, const QString &)> &make)
{
    // Each entry is rebuilt by `make` from its id and checked text, so any other members the
    // client put in an entry are dropped.
    const QJsonValue value = content.value(member);
    if (!value.isArray())
        badContent(QStringLiteral("\"%1\" must be a list").arg(member));
    const QJsonArray list = value.toArray();
    if (list.size() < least || list.size() > most)
        badContent(QStringLiteral("\"%1\" must hold %2 to %3 entries").arg(member).arg(least).arg(most));
    QSet<double> seen;
    QJsonArray result;
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            badContent(QStringLiteral("an entry of \"%1\" is not an object").arg(member));
        const QJsonObject row = entry.toObject();
        const QJsonValue id = row.value(QStringLiteral("id"));
        // Ids must be JSON numbers with no fraction and no larger in size than 2^53, the range
        // where a double holds every whole number exactly; 3 passes, 3.5 and "3" do not.
        if (!id.isDouble() || !std::isfinite(id.toDouble()) || std::trunc(id.toDouble()) != id.toDouble()
            || std::abs(id.toDouble()) > 9007199254740992.0)
            badContent(QStringLiteral("an entry of \"%1\" needs a whole-number id").arg(member));
        // Duplicate ids are refused because the vote and toggle mutations find an entry by its id
        // and would only ever reach the first.
        if (seen.contains(id.toDouble()))
            badContent(QStringLiteral("two entries of \"%1\" share an id").arg(member));
        seen.insert(id.toDouble());
        result.append(make(id.toDouble(), text(row, QStringLiteral("text"), textLimit)));
    }
    return result;
}

bool webAddress(const QString &text)
{
    // Needs a scheme of exactly http or https and a non-empty host, so a text with no scheme, or
    // with a scheme such as mailto, fails.
    const QUrl url(text);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty();
}

// The content to store for a new block of a type, from what the client sent; throws when its
// shape is wrong. Lists of people (votes, agreements, answers) always start empty.
QJsonObject newContent(const QString &type, const QJsonObject &content)
{
    // Whatever agrees and answers the client sent, a new comment stores both as empty lists; when
    // present, they only have to be lists.
    if (type == QLatin1String("comment")) {
        const QString category = optionalText(content, QStringLiteral("category"));
        if (!kCategories.contains(category))
            badContent(QStringLiteral("unknown comment category \"%1\"").arg(category));
        optionalArray(content, QStringLiteral("agrees"));
        optionalArray(content, QStringLiteral("answers"));
        return {{QStringLiteral("category"), category},
            {QStringLiteral("text"), text(content, QStringLiteral("text"), 300)},
            {QStringLiteral("agrees"), QJsonArray()}, {QStringLiteral("answers"), QJsonArray()}};
    }
    if (type == QLatin1String("poll")) {
        const QString question = text(content, QStringLiteral("question"), 100);
        // A poll has 2 to 5 options of at most 60 characters, each with an empty vote list, and it
        // starts open.
        const QJsonArray options
            = rows(content, QStringLiteral("options"), 2, 5, 60, [](double id, const QString &label) {
                  return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("text"), label},
                      {QStringLiteral("votes"), QJsonArray()}};
              });
        return {{QStringLiteral("question"), question}, {QStringLiteral("options"), options},
            {QStringLiteral("status"), QStringLiteral("open")}};
    }
    if (type == QLatin1String("checklist")) {
        const QString title = content.contains(QStringLiteral("title"))
            ? text(content, QStringLiteral("title"), 150, true)
            : QString();
        const QJsonArray items
            = rows(content, QStringLiteral("items"), 1, 100, 150, [](double id, const QString &label) {
                  return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("text"), label},
                      {QStringLiteral("checked"), false}, {QStringLiteral("status"), QStringLiteral("todo")}};
              });
        return {{QStringLiteral("title"), title}, {QStringLiteral("items"), items}};
    }
    if (type == QLatin1String("highlight")) {
        // A highlight's text has no length limit, and every highlight starts as a draft;
        // finalizeDecision moves it to final and reopenDecision back.
        return {{QStringLiteral("text"), text(content, QStringLiteral("text"), 0)},
            {QStringLiteral("rationale"), optionalText(content, QStringLiteral("rationale"))},
            {QStringLiteral("status"), QStringLiteral("draft")}};
    }
    if (type == QLatin1String("link")) {
        // The address is trimmed after the emptiness check and before parsing, so surrounding
        // spaces are neither stored nor a reason to refuse it; the note always starts empty.
        const QString url = text(content, QStringLiteral("url"), 0).trimmed();
        if (!webAddress(url))
            badContent(QStringLiteral("\"url\" must be an http or https address with a host"));
        return {{QStringLiteral("url"), url},
            {QStringLiteral("title"), optionalText(content, QStringLiteral("title"))},
            {QStringLiteral("note"), QString()}};
    }
    throw FunctionError(QStringLiteral("Blocks of type \"%1\" cannot be created").arg(type));
}

QString spaceOfBlock(const DataSet &db, const QJsonObject &block)
{
    // A block's own spaceId wins, and a block without one borrows its idea's; the result is empty
    // when the idea is not found either.
    const QString spaceId = block.value(QStringLiteral("spaceId")).toString();
    if (!spaceId.isEmpty())
        return spaceId;
    const QJsonObject *idea = db.find(kIdeas, block.value(QStringLiteral("ideaId")).toString());
    return idea ? idea->value(QStringLiteral("spaceId")).toString() : QString();
}

// The block as the idea's column shows it.
QJsonObject blockRecord(QJsonObject block)
{
    // Strips the trash markers and the de-duplication key from the copy handed to readers; the
    // stored row keeps them.
    for (const QString &member :
        {QStringLiteral("removedAt"), QStringLiteral("removedBy"), QStringLiteral("clientKey")})
        block.remove(member);
    return block;
}

QJsonObject &requireTyped(DataSet &db, const QJsonObject &args, const QString &type)
{
    // Removed blocks fail here with "Block not found", so none of the typed changes can reach a
    // block in the trash.
    QJsonObject &block = requireBlock(db, argText(args, QStringLiteral("blockId")));
    if (block.value(QStringLiteral("type")).toString() != type)
        throw FunctionError(QStringLiteral("This block is not a %1").arg(type));
    return block;
}

// The comment right in the block's space; the block's content to change.
QJsonObject commentable(FunctionContext &context, const QJsonObject &block)
{
    // The content comes back as a copy: callers change it and must insert it into the block again
    // for the change to be stored.
    requireCommenter(context, spaceOfBlock(context.db, block));
    return block.value(QStringLiteral("content")).toObject();
}

// Deleting and restoring: the author may, and so may anyone with the edit right.
void requireRemover(FunctionContext &context, const QJsonObject &block)
{
    const QString spaceId = spaceOfBlock(context.db, block);
    // Reading comes first, so the author must pass requireReader like anyone else. After that the
    // author needs nothing more, while everyone else needs the edit right, which the lock and the
    // trash take away.
    requireReader(context, spaceId);
    if (block.value(QStringLiteral("authorId")).toString() == context.userId)
        return;
    requireEditor(context, spaceId);
}

// Finalising and reopening a decision: the host of a space that is not in the trash.
void requireDecider(FunctionContext &context, const QJsonObject &block)
{
    // Only the host role and the trash are checked here, so a locked space still lets its host
    // finalise and reopen.
    const Rights rights = requireReader(context, spaceOfBlock(context.db, block));
    if (!rights.isHost())
        throw FunctionError(QStringLiteral("Only the host can decide"));
    if (rights.trashed)
        throw FunctionError(QStringLiteral("This space is in the trash"));
}

// A whole-number element id as the client sends it (a double).
double elementId(const QJsonObject &args, const QString &name)
{
    // argNumber gives 0 when the member cannot be read. 2 passes, while 2.5 or an infinite value
    // throws before any entry is searched.
    const double id = argNumber(args, name);
    if (!std::isfinite(id) || std::trunc(id) != id)
        throw FunctionError(QStringLiteral("%1 must be a whole number").arg(name));
    return id;
}

// The index of the entry of `list` whose numeric "id" is `id`, or a thrown error.
qsizetype entryIndex(const QJsonArray &list, double id, const QString &what)
{
    // Entries whose id is not a JSON number never match, and with duplicate ids the first wins,
    // though creation refuses duplicates.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue entryId = list.at(i).toObject().value(QStringLiteral("id"));
        if (entryId.isDouble() && entryId.toDouble() == id)
            return i;
    }
    throw FunctionError(QStringLiteral("%1 not found").arg(what));
}

// `list` with `userId` in it exactly when `on`.
QJsonArray withUser(const QJsonArray &list, const QString &userId, bool on)
{
    // Every string equal to userId is dropped and one copy is appended when `on`, so the user ends
    // up at the end at most once. With user "a", ["a","b","a"] gives ["b","a"] when on and ["b"]
    // when off; other entries keep their order.
    QJsonArray result;
    for (const QJsonValue &entry : list) {
        if (entry.toString() != userId || !entry.isString())
            result.append(entry);
    }
    if (on)
        result.append(userId);
    return result;
}

void removeDecisionRows(DataSet &db, const QString &blockId)
{
    // Removes every decisions row for the block, not just one, so a decision finalised twice never
    // leaves two rows behind.
    DataSet::Table &decisions = db.table(kDecisions);
    decisions.removeIf(
        [&](const QJsonObject &row) { return row.value(QStringLiteral("blockId")).toString() == blockId; });
}

// Runs while static objects are initialised, registering every function of this file before the
// server can look any up; the value exists only to give the lambda a place to run.
[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    // The idea's blocks, oldest first; an empty list for anyone who is not a member of its space.
    registry.add({QStringLiteral("blocks:getByIdea"), FunctionKind::Query,
        {{QStringLiteral("ideaId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QString ideaId = argText(args, QStringLiteral("ideaId"));
            QJsonArray result;
            const QJsonObject *idea = context.db.find(kIdeas, ideaId);
            // A missing idea and a caller who is no member get the same empty list, so the answer
            // does not tell whether the idea exists.
            if (!idea
                || !rightsIn(context.db, idea->value(QStringLiteral("spaceId")).toString(), context.userId)
                        .member())
                return result;
            QList<QJsonObject> blocks;
            for (const QJsonObject &block : context.db.rows(kBlocks)) {
                if (block.value(QStringLiteral("ideaId")).toString() == ideaId
                    && !isSet(block, QStringLiteral("removedAt")))
                    blocks.append(block);
            }
            // Stable, so blocks sharing a creation time keep their table order; a block without
            // _creationTime reads as 0 and comes first.
            std::stable_sort(blocks.begin(), blocks.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return a.value(QStringLiteral("_creationTime")).toDouble()
                    < b.value(QStringLiteral("_creationTime")).toDouble();
            });
            for (const QJsonObject &block : blocks)
                result.append(blockRecord(block));
            return result;
        }});

    // Comments need the comment right, every other kind the edit right. A repeated client key
    // creates nothing more.
    registry.add({QStringLiteral("blocks:create"), FunctionKind::Mutation,
        {{QStringLiteral("ideaId"), ArgType::String}, {QStringLiteral("type"), ArgType::String},
            {QStringLiteral("content"), ArgType::Object}, {QStringLiteral("x"), ArgType::Number, true},
            {QStringLiteral("y"), ArgType::Number, true},
            {QStringLiteral("clientKey"), ArgType::String, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QJsonObject &idea = requireIdea(context.db, argText(args, QStringLiteral("ideaId")));
            const QString ideaId = idea.value(QStringLiteral("_id")).toString();
            const QString spaceId = idea.value(QStringLiteral("spaceId")).toString();
            const QString type = argText(args, QStringLiteral("type"));
            // Rights are checked before the content, so a caller without the right is refused
            // before learning whether the content was well formed.
            if (type == QLatin1String("comment"))
                requireCommenter(context, spaceId);
            else
                requireEditor(context, spaceId);
            const QJsonObject content = newContent(type, args.value(QStringLiteral("content")).toObject());
            const QString clientKey = argText(args, QStringLiteral("clientKey"));
            // The key is matched against every block by the same author, removed ones included, so
            // a retried create returns null without inserting even when its first copy was deleted
            // since. The same key from another author still creates a block.
            if (!clientKey.isEmpty()) {
                for (const QJsonObject &block : context.db.rows(kBlocks)) {
                    if (block.value(QStringLiteral("clientKey")).toString() == clientKey
                        && block.value(QStringLiteral("authorId")).toString() == context.userId)
                        return QJsonValue::Null;
                }
            }
            // The author's name and image are copied into the block as they are now; nothing here
            // updates them later.
            const QJsonObject author = person(context.db, context.userId);
            // Absent x and y are stored as 0.
            QJsonObject block {{QStringLiteral("ideaId"), ideaId}, {QStringLiteral("spaceId"), spaceId},
                {QStringLiteral("type"), type}, {QStringLiteral("content"), content},
                {QStringLiteral("authorId"), context.userId},
                {QStringLiteral("authorName"), author.value(QStringLiteral("name"))},
                {QStringLiteral("authorImageUrl"), author.value(QStringLiteral("imageUrl"))},
                {QStringLiteral("x"), argNumber(args, QStringLiteral("x"))},
                {QStringLiteral("y"), argNumber(args, QStringLiteral("y"))}};
            // The key is stored only when sent, so blocks created without one never match a later
            // retry.
            if (!clientKey.isEmpty())
                block.insert(QStringLiteral("clientKey"), clientKey);
            context.db.insert(kBlocks, block);
            touchActivity(context, spaceId);
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("blocks:remove"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &block = requireBlock(context.db, argText(args, QStringLiteral("blockId")));
            requireRemover(context, block);
            // Removal is soft: the row stays, with the time in milliseconds and the remover, so
            // blocks:restore can bring it back by deleting both members.
            block.insert(QStringLiteral("removedAt"), double(context.now));
            block.insert(QStringLiteral("removedBy"), context.userId);
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("blocks:restore"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            // evenRemoved lets a deleted block be found, and restoring a block that was never
            // removed succeeds and changes nothing.
            QJsonObject &block = requireBlock(context.db, argText(args, QStringLiteral("blockId")), true);
            requireRemover(context, block);
            block.remove(QStringLiteral("removedAt"));
            block.remove(QStringLiteral("removedBy"));
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("blocks:setCommentAgree"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}, {QStringLiteral("on"), ArgType::Boolean}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &block = requireTyped(context.db, args, QStringLiteral("comment"));
            QJsonObject content = commentable(context, block);
            // Agreeing twice leaves one entry, and withdrawing an agreement never given changes
            // nothing, because withUser sets membership rather than toggling it.
            content.insert(QStringLiteral("agrees"),
                withUser(content.value(QStringLiteral("agrees")).toArray(), context.userId,
                    argBool(args, QStringLiteral("on"))));
            block.insert(QStringLiteral("content"), content);
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("blocks:addCommentAnswer"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}, {QStringLiteral("text"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &block = requireTyped(context.db, args, QStringLiteral("comment"));
            QJsonObject content = commentable(context, block);
            // Trimmed before the check and stored trimmed, so an answer made only of spaces is
            // refused.
            const QString answerText = argText(args, QStringLiteral("text")).trimmed();
            if (answerText.isEmpty())
                throw FunctionError(QStringLiteral("The answer is empty"));
            const QJsonObject author = person(context.db, context.userId);
            QJsonArray answers = content.value(QStringLiteral("answers")).toArray();
            // Each answer gets its own id and a copy of the author's name and image at the time of
            // answering.
            answers.append(QJsonObject {{QStringLiteral("_id"), DataSet::newId(QStringLiteral("an"))},
                {QStringLiteral("authorId"), context.userId},
                {QStringLiteral("authorName"), author.value(QStringLiteral("name"))},
                {QStringLiteral("authorImageUrl"), author.value(QStringLiteral("imageUrl"))},
                {QStringLiteral("text"), answerText}, {QStringLiteral("createdAt"), double(context.now)}});
            content.insert(QStringLiteral("answers"), answers);
            block.insert(QStringLiteral("content"), content);
            // An answer counts as space activity, while agreeing with a comment does not.
            touchActivity(context, spaceOfBlock(context.db, block));
            return QJsonValue::Null;
        }});

    // A user may vote for several options; each vote is set or withdrawn on its own.
    registry.add({QStringLiteral("blocks:setPollVote"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}, {QStringLiteral("optionId"), ArgType::Number},
            {QStringLiteral("on"), ArgType::Boolean}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &block = requireTyped(context.db, args, QStringLiteral("poll"));
            QJsonObject content = commentable(context, block);
            // Closed polls refuse both new votes and withdrawals; an open poll, or one without a
            // status, takes them.
            if (content.value(QStringLiteral("status")).toString() == QLatin1String("closed"))
                throw FunctionError(QStringLiteral("This poll is closed"));
            QJsonArray options = content.value(QStringLiteral("options")).toArray();
            // The option is found by id, not by position, so the order of the options does not
            // matter to the client.
            const qsizetype index
                = entryIndex(options, elementId(args, QStringLiteral("optionId")), QStringLiteral("Option"));
            QJsonObject option = options.at(index).toObject();
            option.insert(QStringLiteral("votes"),
                withUser(option.value(QStringLiteral("votes")).toArray(), context.userId,
                    argBool(args, QStringLiteral("on"))));
            options.replace(index, option);
            content.insert(QStringLiteral("options"), options);
            block.insert(QStringLiteral("content"), content);
            return QJsonValue::Null;
        }});

    // Done (by "status" or by "checked") becomes to do, and the other way round; both members follow.
    registry.add({QStringLiteral("blocks:toggleChecklistItem"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}, {QStringLiteral("itemId"), ArgType::Number}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &block = requireTyped(context.db, args, QStringLiteral("checklist"));
            QJsonObject content = commentable(context, block);
            QJsonArray items = content.value(QStringLiteral("items")).toArray();
            const qsizetype index
                = entryIndex(items, elementId(args, QStringLiteral("itemId")), QStringLiteral("Item"));
            QJsonObject item = items.at(index).toObject();
            const bool done = item.value(QStringLiteral("status")).toString() == QLatin1String("done")
                || item.value(QStringLiteral("checked")) == QJsonValue(true);
            item.insert(QStringLiteral("checked"), !done);
            item.insert(QStringLiteral("status"), done ? QStringLiteral("todo") : QStringLiteral("done"));
            items.replace(index, item);
            content.insert(QStringLiteral("items"), items);
            block.insert(QStringLiteral("content"), content);
            return QJsonValue::Null;
        }});

    // A final decision joins the space's recent decisions; reopening takes it out again.
    registry.add({QStringLiteral("blocks:finalizeDecision"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &block = requireTyped(context.db, args, QStringLiteral("highlight"));
            // Finalising a draft or an already final decision both succeed, and a second finalise
            // refreshes decidedAt and decidedBy.
            requireDecider(context, block);
            const QString blockId = block.value(QStringLiteral("_id")).toString();
            const QString spaceId = spaceOfBlock(context.db, block);
            QJsonObject content = block.value(QStringLiteral("content")).toObject();
            content.insert(QStringLiteral("status"), QStringLiteral("final"));
            content.insert(QStringLiteral("decidedAt"), double(context.now));
            content.insert(QStringLiteral("decidedBy"), context.userId);
            block.insert(QStringLiteral("content"), content);
            // The block is copied before the decisions table is written, so the idea id for the
            // new row is read from a value rather than from the reference into the data set.
            const QJsonObject copy = block;
            // Old rows for the block go first, so each final highlight has exactly one decisions
            // row, holding the latest text and time.
            removeDecisionRows(context.db, blockId);
            context.db.insert(kDecisions,
                {{QStringLiteral("spaceId"), spaceId},
                    {QStringLiteral("ideaId"), copy.value(QStringLiteral("ideaId"))},
                    {QStringLiteral("blockId"), blockId},
                    {QStringLiteral("text"), content.value(QStringLiteral("text")).toString()},
                    {QStringLiteral("decidedAt"), double(context.now)},
                    {QStringLiteral("decidedBy"), context.userId}});
            touchActivity(context, spaceId);
            return QJsonValue::Null;
        }});

    registry.add({QStringLiteral("blocks:reopenDecision"), FunctionKind::Mutation,
        {{QStringLiteral("blockId"), ArgType::String}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            QJsonObject &block = requireTyped(context.db, args, QStringLiteral("highlight"));
            requireDecider(context, block);
            QJsonObject content = block.value(QStringLiteral("content")).toObject();
            content.insert(QStringLiteral("status"), QStringLiteral("draft"));
            content.remove(QStringLiteral("decidedAt"));
            content.remove(QStringLiteral("decidedBy"));
            block.insert(QStringLiteral("content"), content);
            // Only the decision rows and the decision members are taken away; the text stays, and
            // no activity is recorded for reopening.
            removeDecisionRows(context.db, block.value(QStringLiteral("_id")).toString());
            return QJsonValue::Null;
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
