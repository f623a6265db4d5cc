#include "Tarnu/Blocks/BlockLook.h"

#include "TarnuCore/Records/Block.h"

namespace tarnu::BlockLook {

PaletteColor accent(const QString &type, const JSON &content)
{
    if (type == u"comment") {
        const QString category = Block::text(content, "category");
        if (category == u"question")
            return &ColorScheme::blockQuestion;
        if (category == u"support")
            return &ColorScheme::blockSupport;
        if (category == u"concern")
            return &ColorScheme::blockConcern;
        return &ColorScheme::blockThought;
    }
    if (type == u"poll")
        return &ColorScheme::blockPoll;
    if (type == u"pros-cons")
        return &ColorScheme::blockProscons;
    if (type == u"checklist")
        return &ColorScheme::blockChecklist;
    if (type == u"highlight")
        return &ColorScheme::outcome;
    return &ColorScheme::blockLink;
}

QString labelKey(const QString &type, const JSON &content)
{
    if (type == u"comment") {
        // A category this client has no wording for is labelled as a plain comment, the kind its
        // dot already shows: never with a copy key.
        const QString category = Block::category(content);
        return QStringLiteral("mac.kind.")
            + (Block::commentKinds().contains(category) ? category : QString::fromLatin1(Block::kThought));
    }
    if (type == u"poll")
        return QStringLiteral("ui.inserter.poll");
    if (type == u"pros-cons")
        return QStringLiteral("ui.inserter.prosCons");
    if (type == u"checklist")
        return QStringLiteral("ui.inserter.checklist");
    if (type == u"highlight")
        return Block::decisionFinal(content) ? QStringLiteral("blocks.decision.final")
                                             : QStringLiteral("blocks.decision.draft");
    if (type == u"link")
        return QStringLiteral("ui.inserter.link");
    if (type == u"file")
        return QStringLiteral("ui.inserter.file");
    return QStringLiteral("mac.timer");
}

bool isFinalDecision(const JSON &block)
{
    return Block::type(block) == u"highlight" && Block::decisionFinal(Block::content(block));
}

} // namespace tarnu::BlockLook
