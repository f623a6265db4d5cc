// Feeds arbitrary text to the idea body: the parser and the drawn model. Any input either is not
// JSON or gives a model that never nests deeper than the cap, whose links are all open-able, and
// whose every top-level node was kept unless it was an idea title; bounded for drawing, it holds
// no more text than its budget, and no text or code block longer than a piece.
#include <cstddef>
#include <cstdint>

#include "Tarnu/Body/BodyLinks.h"
#include "TarnuCore/Body/BodyDoc.h"
#include "TarnuCore/Body/BodyModel.h"

using namespace tarnu;
using namespace tarnu::Body;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void walk(const std::vector<Block> &blocks, int depth)
{
    check(depth <= kMaxDepth);
    for (const Block &b : blocks) {
        for (const Run &run : b.runs)
            check(run.link.isEmpty() || isOpenableBodyLink(run.link));
        if (b.kind == Block::Kind::Quote)
            walk(b.children, depth + 1);
        check(b.kind == Block::Kind::Quote || b.children.empty());
        for (const Item &item : b.items) {
            check((item.marker == MarkerKind::Number) == !item.number.isEmpty());
            walk(item.blocks, depth + 1);
        }
    }
}

// Text units of the blocks, each text or code block no longer than a piece.
qsizetype pieces(const std::vector<Block> &blocks)
{
    qsizetype units = 0;
    for (const Block &b : blocks) {
        if (b.kind == Block::Kind::Text || b.kind == Block::Kind::Code)
            check(unitsOf(b) <= kPieceUnits);
        units += b.code.size();
        for (const Run &run : b.runs)
            units += run.text.size();
        units += pieces(b.children);
        for (const Item &item : b.items)
            units += pieces(item.blocks);
    }
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const std::optional<BodyDoc> doc = BodyDoc::parse(QByteArrayView(data, qsizetype(size)));
    if (!doc)
        return 0;
    for (const JSON &node : doc->nodes)
        check(node[QLatin1StringView("type")].toString() != QLatin1StringView("ideaTitle"));
    const std::vector<Block> drawn
        = Body::blocks(std::span<const JSON>(doc->nodes.constData(), std::size_t(doc->nodes.size())), Copy());
    walk(drawn, 0);

    // A small budget, so that cuts, pieces and chunks all happen.
    constexpr qsizetype kBudget = 3000;
    Bounded shown = bounded(
        std::span<const JSON>(doc->nodes.constData(), std::size_t(doc->nodes.size())), Copy(), kBudget);
    walk(shown.blocks, 0);
    if (shown.cut) {
        check(!shown.blocks.empty());
        shown.blocks.pop_back(); // the note
    }
    check(pieces(shown.blocks) <= kBudget);
    return 0;
}
