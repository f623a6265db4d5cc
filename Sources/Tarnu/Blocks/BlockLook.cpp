#include "Tarnu/Blocks/BlockLook.h"

#include "Tarnu/Blocks/BlockKinds.h"
#include "TarnuCore/Records/Block.h"

namespace tarnu::BlockLook {

PaletteColor accent(const QString &type, const JSON &content)
{
    const BlockKind *kind = BlockKinds::of(type);
    return kind ? kind->accent(content) : &ColorScheme::blockLink;
}

QString labelKey(const QString &type, const JSON &content)
{
    const BlockKind *kind = BlockKinds::of(type);
    return kind ? kind->labelKey(content) : QStringLiteral("mac.timer");
}

bool isFinalDecision(const JSON &block)
{
    return Block::type(block) == u"highlight" && Block::decisionFinal(Block::content(block));
}

} // namespace tarnu::BlockLook
