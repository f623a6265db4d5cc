#include "Tarnu/Blocks/BlockLook.h"

#include "Tarnu/Blocks/BlockKinds.h"
#include "TarnuCore/Records/Block.h"

#include <algorithm>

namespace tarnu::BlockLook {

PaletteColor accent(const QString &type, const JSON &content)
{
    const BlockKind *kind = BlockKinds::of(type);
    return kind ? kind->accent(content) : &ColorScheme::blockLink;
}

QString ownWords(const JSON &content)
{
    for (const char *key : {"text", "question", "title", "url", "fileName"}) {
        // Cut before it is read through: a text may be as long as anyone cares to paste.
        const QString words = Block::cut(Block::text(content, key), 4 * kOwnWordsLimit).simplified();
        if (!words.isEmpty())
            return Block::cut(words, kOwnWordsLimit);
    }
    return {};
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

qreal headerMinimum(const HeaderParts &parts)
{
    return kHeaderDot + kHeaderSpacing + parts.label + kHeaderSpacing + parts.time + kHeaderSpacing
        + kHeaderMenu;
}

HeaderWidths divideHeader(qreal width, const HeaderParts &parts)
{
    HeaderWidths out {parts.label, 0, parts.time, true};
    // What the byline takes around the name: the avatar, the gaps and the middle dot.
    const qreal around = kHeaderAvatar + kHeaderSpacing + kHeaderSpacing + parts.separator + kHeaderSpacing;
    const qreal room = width - headerMinimum(parts) - around;
    if (room < std::min(parts.author, kHeaderMinAuthor)) {
        out.byline = false;
        return out;
    }
    out.author = std::clamp(room, qreal(0), parts.author);
    return out;
}

} // namespace tarnu::BlockLook
