/*
 * Holds the table of block kinds this client knows and finds a kind's row by its record type.
 * all() builds the list once, as a function-local static, on its first call. of() builds a hash
 * from type to row on its own first call, and each value points into that static list. Neither is
 * changed afterwards, so the pointers that of() hands out stay valid for the program's life.
 * Comments are the only kind whose accent dot and label depend on content: both are read from the
 * comment's category. Highlights take their label from whether the decision is final.
 */
#include "Tarnu/Blocks/BlockKinds.h"

#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Blocks/DecisionBody.h"
#include "Tarnu/Blocks/FileBody.h"
#include "Tarnu/Blocks/LinkBody.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Blocks/ProsConsBody.h"
#include "Tarnu/Blocks/TimerBody.h"
#include "TarnuCore/Records/Block.h"

#include <QHash>

namespace tarnu::BlockKinds {

namespace {

using PaletteColor = BlockKind::PaletteColor;

// A kind whose dot and label do not depend on its content.
template<PaletteColor color> PaletteColor fixedAccent(const JSON &)
{
    return color;
}

// Any category other than these three, including an empty or missing one, gets the thought colour.
// For example, "support" gives blockSupport, and "idea" gives blockThought.
PaletteColor commentAccent(const JSON &content)
{
    const QString category = Block::text(content, "category");
    if (category == u"question")
        return &ColorScheme::blockQuestion;
    if (category == u"support")
        return &ColorScheme::blockSupport;
    if (category == u"concern")
        return &ColorScheme::blockConcern;
    return &ColorScheme::blockThought;
}

// The category is checked against Block::commentKinds(). For example, a known "question" gives
// "mac.kind.question", while an unknown category gives "mac.kind." followed by Block::kThought.
QString commentLabel(const JSON &content)
{
    // A category this client has no wording for is labelled as a plain comment, the kind its dot
    // already shows: never with a copy key.
    const QString category = Block::category(content);
    return QStringLiteral("mac.kind.")
        + (Block::commentKinds().contains(category) ? category : QString::fromLatin1(Block::kThought));
}

QString decisionLabel(const JSON &content)
{
    return Block::decisionFinal(content) ? QStringLiteral("blocks.decision.final")
                                         : QStringLiteral("blocks.decision.draft");
}

} // namespace

// Every label lambda captures nothing, so it converts to the function pointer that labelKey holds.
// Kinds without .adds (comment, pros-cons, timer and file) never appear in the add-block menu.
const QList<BlockKind> &all()
{
    static const QList<BlockKind> kinds {
        {.type = QStringLiteral("comment"),
            .body = [](const JSON &block, const BlockRights &rights, const Objects &objects) -> BlockBody * {
                return new CommentBody(block, rights, objects);
            },
            .accent = commentAccent,
            .labelKey = commentLabel},
        {.type = QStringLiteral("poll"),
            .body = [](const JSON &block, const BlockRights &rights, const Objects &objects) -> BlockBody * {
                return new PollBody(block, rights, objects);
            },
            .accent = fixedAccent<&ColorScheme::blockPoll>,
            .labelKey = [](const JSON &) { return QStringLiteral("ui.inserter.poll"); },
            .adds = NewBlockKind::poll},
        {.type = QStringLiteral("pros-cons"),
            .body = [](const JSON &block, const BlockRights &, const Objects &objects) -> BlockBody * {
                // Pros-cons bodies take no rights.
                return new ProsConsBody(block, objects);
            },
            .accent = fixedAccent<&ColorScheme::blockProscons>,
            .labelKey = [](const JSON &) { return QStringLiteral("ui.inserter.prosCons"); }},
        {.type = QStringLiteral("checklist"),
            .body = [](const JSON &block, const BlockRights &rights, const Objects &objects) -> BlockBody * {
                return new ChecklistBody(block, rights, objects);
            },
            .accent = fixedAccent<&ColorScheme::blockChecklist>,
            .labelKey = [](const JSON &) { return QStringLiteral("ui.inserter.checklist"); },
            .adds = NewBlockKind::checklist},
        {.type = QStringLiteral("highlight"),
            .body = [](const JSON &block, const BlockRights &rights, const Objects &objects) -> BlockBody * {
                return new DecisionBody(block, rights, objects);
            },
            .accent = fixedAccent<&ColorScheme::outcome>,
            .labelKey = decisionLabel,
            .adds = NewBlockKind::highlight},
        {.type = QStringLiteral("link"),
            .body = [](const JSON &block, const BlockRights &, const Objects &) -> BlockBody * {
                // Link and file bodies are built from the record alone.
                return new LinkBody(block);
            },
            .accent = fixedAccent<&ColorScheme::blockLink>,
            .labelKey = [](const JSON &) { return QStringLiteral("ui.inserter.link"); },
            .adds = NewBlockKind::link},
        {.type = QStringLiteral("timer"),
            .body = [](const JSON &block, const BlockRights &, const Objects &objects) -> BlockBody * {
                // Timer bodies get only the shared clock from the objects.
                return new TimerBody(block, objects.clock);
            },
            .accent = fixedAccent<&ColorScheme::blockLink>,
            .labelKey = [](const JSON &) { return QStringLiteral("mac.timer"); }},
        {.type = QStringLiteral("file"),
            .body = [](const JSON &block, const BlockRights &, const Objects &) -> BlockBody * {
                return new FileBody(block);
            },
            .accent = fixedAccent<&ColorScheme::blockLink>,
            .labelKey = [](const JSON &) { return QStringLiteral("ui.inserter.file"); }},
    };
    return kinds;
}

// The hash is filled on the first call, and a static local's initialisation runs only once. An
// unknown type finds no entry and yields null, which callers must check before using the row.
const BlockKind *of(const QString &type)
{
    static const QHash<QString, const BlockKind *> byType = [] {
        QHash<QString, const BlockKind *> index;
        for (const BlockKind &kind : all())
            index.insert(kind.type, &kind);
        return index;
    }();
    return byType.value(type, nullptr);
}

} // namespace tarnu::BlockKinds
