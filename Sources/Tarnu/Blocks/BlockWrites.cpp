/*
 * Builds each block mutation as a plain value: a name plus an Args map. Nothing is sent here;
 * screens pass the result on to be written. Every write about an existing block starts from byId.
 * The two element writes return nothing when the element's id cannot be read, so no request is
 * ever built without it.
 */
#include "Tarnu/Blocks/BlockWrites.h"

#include "TarnuCore/Records/Block.h"

#include <QUuid>

namespace tarnu::BlockWrites {

namespace {

Args byId(const JSON &block)
{
    // The only place the "blockId" argument is read from a record. Each builder below inserts its
    // own keys on top of it.
    return {{QStringLiteral("blockId"), Block::id(block)}};
}

} // namespace

Write create(const QString &ideaId, const QString &type, const JSON &content, const QString &clientKey)
{
    // A new block always starts at position 0,0. The content is wrapped as ConvexJSON built from
    // its raw text.
    return {QStringLiteral("blocks:create"),
        {{QStringLiteral("ideaId"), ideaId}, {QStringLiteral("type"), type},
            {QStringLiteral("content"), ConvexJSON {content.raw()}}, {QStringLiteral("x"), 0.0},
            {QStringLiteral("y"), 0.0}, {QStringLiteral("clientKey"), clientKey}}};
}

QString newClientKey()
{
    // A 36-character UUID text with no braces, in upper case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

Write setCommentAgree(const JSON &block, bool on)
{
    Args args = byId(block);
    args.insert(QStringLiteral("on"), on);
    return {QStringLiteral("blocks:setCommentAgree"), args};
}

Write addCommentAnswer(const JSON &block, const QString &text)
{
    Args args = byId(block);
    args.insert(QStringLiteral("text"), text);
    return {QStringLiteral("blocks:addCommentAnswer"), args};
}

// An option without a readable id yields nullopt, so the caller has nothing to send.
std::optional<Write> setPollVote(const JSON &block, const JSON &option, bool on)
{
    const std::optional<double> optionId = Block::elementId(option);
    if (!optionId)
        return std::nullopt;
    Args args = byId(block);
    args.insert(QStringLiteral("optionId"), *optionId);
    args.insert(QStringLiteral("on"), on);
    return Write {QStringLiteral("blocks:setPollVote"), args};
}

std::optional<Write> toggleChecklistItem(const JSON &block, const JSON &item)
{
    const std::optional<double> itemId = Block::elementId(item);
    if (!itemId)
        return std::nullopt;
    Args args = byId(block);
    args.insert(QStringLiteral("itemId"), *itemId);
    return Write {QStringLiteral("blocks:toggleChecklistItem"), args};
}

Write finalizeDecision(const JSON &block)
{
    return {QStringLiteral("blocks:finalizeDecision"), byId(block)};
}

Write reopenDecision(const JSON &block)
{
    return {QStringLiteral("blocks:reopenDecision"), byId(block)};
}

Write remove(const JSON &block)
{
    return {QStringLiteral("blocks:remove"), byId(block)};
}

// Takes the id text rather than a record, unlike the other builders.
Write restore(const QString &blockId)
{
    return {QStringLiteral("blocks:restore"), {{QStringLiteral("blockId"), blockId}}};
}

Write report(const JSON &block, const QString &reason)
{
    Args args = byId(block);
    args.insert(QStringLiteral("reason"), reason);
    return {QStringLiteral("moderation:report"), args};
}

} // namespace tarnu::BlockWrites
