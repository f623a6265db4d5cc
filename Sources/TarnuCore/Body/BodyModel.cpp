#include "TarnuCore/Body/BodyModel.h"

#include "TarnuCore/TextBudget.h"

#include <algorithm>
#include <cmath>

namespace tarnu::Body {

namespace {

QString typeOf(const JSON &node)
{
    return node[QLatin1StringView("type")].toString();
}

JSON contentOf(const JSON &node)
{
    return node[QLatin1StringView("content")];
}

bool isList(QStringView type)
{
    return type == u"bulletList" || type == u"orderedList" || type == u"taskList";
}

Block textBlock(const JSON &content, TextKind text, double topPadding = 0)
{
    Block b;
    b.kind = Block::Kind::Text;
    b.text = text;
    b.topPadding = topPadding;
    b.runs = inlineRuns(content);
    return b;
}

// A heading above level 2 is a lower one; a missing or non-number level counts as 0, and the
// level's integer part decides (2.9 is still a heading of the first rank).
TextKind headingKind(const JSON &node)
{
    const JSON level = node[QLatin1StringView("attrs")][QLatin1StringView("level")];
    if (level.isNumber() && std::trunc(level.toDouble()) > 2)
        return TextKind::Subheading;
    return TextKind::Heading;
}

// Every block that is neither a list nor a quote; `type` is the node's.
void appendLeaf(const JSON &node, QStringView type, std::vector<Block> &out)
{
    const JSON content = contentOf(node);
    if (type == u"ideaDescription") {
        if (content.isArray() && content.size() > 0)
            out.push_back(textBlock(content, TextKind::Description));
    } else if (type == u"heading") {
        out.push_back(textBlock(content, headingKind(node), 6));
        const JSON level = node[QLatin1StringView("attrs")][QLatin1StringView("level")];
        const double whole = level.isNumber() ? std::trunc(level.toDouble()) : 1;
        out.back().headingLevel = int(std::clamp(std::isfinite(whole) ? whole : 1.0, 1.0, 6.0));
    } else if (type == u"codeBlock") {
        Block b;
        b.kind = Block::Kind::Code;
        for (const JSON &child : content) {
            const JSON text = child[QLatin1StringView("text")];
            if (text.isString())
                b.code += text.toString();
        }
        out.push_back(std::move(b));
    } else if (type == u"horizontalRule") {
        Block b;
        b.kind = Block::Kind::Rule;
        out.push_back(std::move(b));
    } else if (content.isArray() && content.size() > 0) {
        // Any other type, or none: a paragraph. An empty one takes no room at all.
        out.push_back(textBlock(content, TextKind::Paragraph));
    }
}

// What lists and quotes past the depth limit hold, in reading order, as plain blocks. Walks with
// its own stack: the nesting it flattens is as deep as the input's.
void appendFlattened(const JSON &root, std::vector<Block> &out)
{
    struct Frame {
        std::span<const JSON> nodes;
        std::size_t next = 0;
        bool items = false; // the elements are list items, whose "content" holds blocks
    };
    // Keeps alive the arrays the frames point into (their elements live in shared payloads, not
    // in these handles, so the vector may grow freely).
    std::vector<JSON> held;
    std::vector<Frame> stack;
    stack.push_back({std::span<const JSON>(&root, 1), 0, false});
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next == top.nodes.size()) {
            stack.pop_back();
            continue;
        }
        const JSON &node = top.nodes[top.next++];
        const bool items = top.items;
        if (items) {
            held.push_back(contentOf(node));
            stack.push_back({held.back().elements(), 0, false});
            continue;
        }
        const QString type = typeOf(node);
        if (isList(type) || type == u"blockquote") {
            held.push_back(contentOf(node));
            stack.push_back({held.back().elements(), 0, isList(type)});
        } else {
            appendLeaf(node, type, out);
        }
    }
}

} // namespace

QString Block::plainText() const
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    return text;
}

QUrl linkTarget(const JSON &href)
{
    if (!href.isString())
        return {};
    const QString text = href.toString().trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return {};
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return url;
    if (scheme == u"mailto" && !url.path().isEmpty())
        return url;
    return {};
}

QList<Run> inlineRuns(const JSON &content)
{
    QList<Run> runs;
    runs.reserve(content.size());
    for (const JSON &node : content) {
        Run run;
        if (typeOf(node) == u"hardBreak") {
            run.text = QStringLiteral("\n");
            runs.append(run);
            continue;
        }
        run.text = node[QLatin1StringView("text")].toString();
        bool bold = false;
        for (const JSON &mark : node[QLatin1StringView("marks")]) {
            const JSON type = mark[QLatin1StringView("type")];
            if (!type.isString())
                continue;
            const QString name = type.toString();
            if (name == u"bold")
                bold = true;
            else if (name == u"italic")
                run.italic = true;
            else if (name == u"underline")
                run.underline = true;
            else if (name == u"strike")
                run.strike = true;
            else if (name == u"code")
                run.font = RunFont::Code;
            else if (name == u"highlight")
                run.highlight = true;
            else if (name == u"link") {
                const QUrl url = linkTarget(mark[QLatin1StringView("attrs")][QLatin1StringView("href")]);
                if (!url.isEmpty())
                    run.link = url;
            }
        }
        // Bold applies last, and only when no other mark chose the font.
        if (bold && run.font == RunFont::Base)
            run.font = RunFont::Bold;
        runs.append(run);
    }
    return runs;
}

Block list(const JSON &node, const Copy &copy, int depth)
{
    const QString type = typeOf(node);
    Block b;
    b.kind = Block::Kind::List;
    const JSON items = contentOf(node);
    b.items.reserve(std::size_t(items.size()));
    qint64 position = 0;
    for (const JSON &element : items) {
        ++position;
        Item item;
        if (type == u"taskList") {
            const JSON checked = element[QLatin1StringView("attrs")][QLatin1StringView("checked")];
            item.marker = checked.isBool() && checked.toBool() ? MarkerKind::Checked : MarkerKind::Unchecked;
        } else if (type == u"orderedList") {
            // Always counted from 1, whatever the list's attributes say.
            item.marker = MarkerKind::Number;
            item.number = copy.number(position) + u'.';
        }
        item.blocks = blocks(contentOf(element).elements(), copy, depth + 1);
        b.items.push_back(std::move(item));
    }
    return b;
}

std::vector<Block> block(const JSON &node, const Copy &copy, int depth)
{
    std::vector<Block> out;
    const QString type = typeOf(node);
    const bool container = isList(type) || type == u"blockquote";
    if (container && depth >= kMaxDepth) {
        appendFlattened(node, out);
    } else if (isList(type)) {
        out.push_back(list(node, copy, depth));
    } else if (type == u"blockquote") {
        Block b;
        b.kind = Block::Kind::Quote;
        b.children = blocks(contentOf(node).elements(), copy, depth + 1);
        out.push_back(std::move(b));
    } else {
        appendLeaf(node, type, out);
    }
    return out;
}

std::vector<Block> blocks(std::span<const JSON> nodes, const Copy &copy, int depth)
{
    std::vector<Block> out;
    out.reserve(nodes.size());
    for (const JSON &node : nodes) {
        std::vector<Block> some = block(node, copy, depth);
        for (Block &b : some)
            out.push_back(std::move(b));
    }
    return out;
}

qsizetype unitsOf(const Block &b)
{
    qsizetype units = b.code.size();
    for (const Run &run : b.runs)
        units += run.text.size();
    for (const Block &c : b.children)
        units += unitsOf(c);
    for (const Item &item : b.items) {
        for (const Block &c : item.blocks)
            units += unitsOf(c);
    }
    return units;
}

namespace {

// What a block or list item costs besides its text: a body of many empty rows is no cheaper to
// lay out than one of a few long ones.
constexpr qsizetype kRowUnits = 16;
// Rows of a top-level list or quote drawn as one chunk at most.
constexpr qsizetype kChunkRows = 64;

void capMarks(Block &b)
{
    for (Run &run : b.runs)
        run.text = TextBudget::capMarks(run.text);
    b.code = TextBudget::capMarks(b.code);
    for (Block &c : b.children)
        capMarks(c);
    for (Item &item : b.items) {
        for (Block &c : item.blocks)
            capMarks(c);
    }
}

qsizetype trim(std::vector<Block> &blocks, qsizetype budget);

// Cuts `b` to `budget` units in reading order; answers the units it keeps.
qsizetype trim(Block &b, qsizetype budget)
{
    switch (b.kind) {
    case Block::Kind::Text: {
        qsizetype used = kRowUnits;
        qsizetype n = 0;
        for (; n < b.runs.size() && used < budget; ++n) {
            QString &text = b.runs[n].text;
            if (text.size() > budget - used)
                text.truncate(TextBudget::cut(text, budget - used));
            used += text.size();
        }
        b.runs.resize(n);
        return used;
    }
    case Block::Kind::Code:
        if (b.code.size() > budget - kRowUnits)
            b.code.truncate(TextBudget::cut(b.code, std::max<qsizetype>(0, budget - kRowUnits)));
        return kRowUnits + b.code.size();
    case Block::Kind::Rule:
        return kRowUnits;
    case Block::Kind::Quote:
        return kRowUnits + trim(b.children, budget - kRowUnits);
    case Block::Kind::List: {
        qsizetype used = kRowUnits;
        std::size_t n = 0;
        for (; n < b.items.size() && used < budget; ++n)
            used += kRowUnits + trim(b.items[n].blocks, budget - used - kRowUnits);
        b.items.resize(n);
        return used;
    }
    }
    return 0;
}

qsizetype trim(std::vector<Block> &blocks, qsizetype budget)
{
    qsizetype used = 0;
    std::size_t n = 0;
    for (; n < blocks.size() && used < budget; ++n)
        used += trim(blocks[n], budget - used);
    blocks.resize(n);
    return used;
}

// Where to end a piece of at most `room` units of `text`: after the last white space in its last
// eighth, else at a grapheme boundary.
qsizetype pieceEnd(QStringView text, qsizetype room)
{
    if (text.size() <= room)
        return text.size();
    for (qsizetype i = room; i > room - room / 8; --i) {
        if (text[i - 1].isSpace())
            return i;
    }
    return std::max<qsizetype>(1, TextBudget::cut(text, room));
}

void split(std::vector<Block> &blocks);

// A text or code block in pieces of at most kPieceUnits, the later ones joined to the first.
void splitInto(Block &&b, std::vector<Block> &out)
{
    if (b.kind == Block::Kind::Quote) {
        split(b.children);
    } else if (b.kind == Block::Kind::List) {
        for (Item &item : b.items)
            split(item.blocks);
    }
    const bool text = b.kind == Block::Kind::Text;
    if ((!text && b.kind != Block::Kind::Code) || unitsOf(b) <= kPieceUnits) {
        out.push_back(std::move(b));
        return;
    }
    Block piece = b;
    piece.runs.clear();
    piece.code.clear();
    auto next = [&] {
        out.push_back(std::move(piece));
        piece = out.back();
        piece.runs.clear();
        piece.code.clear();
        piece.joined = true;
        piece.topPadding = 0;
    };
    if (!text) {
        QStringView rest = b.code;
        while (!rest.isEmpty()) {
            const qsizetype end = pieceEnd(rest, kPieceUnits);
            piece.code = rest.first(end).toString();
            rest = rest.sliced(end);
            if (rest.isEmpty())
                out.push_back(std::move(piece));
            else
                next();
        }
        return;
    }
    qsizetype used = 0;
    for (const Run &run : b.runs) {
        QStringView rest = run.text;
        while (!rest.isEmpty()) {
            if (used >= kPieceUnits) {
                next();
                used = 0;
            }
            const qsizetype room = kPieceUnits - used;
            const qsizetype end = pieceEnd(rest, room);
            // Each piece is laid out on lines of its own: one that would end inside a word after
            // runs before it ends where those runs do instead.
            if (used > 0 && end < rest.size() && !rest[end - 1].isSpace()) {
                next();
                used = 0;
                continue;
            }
            Run part = run;
            part.text = rest.first(end).toString();
            piece.runs.append(std::move(part));
            // Ended at white space before its room ran out, the piece is full: the rest starts
            // the next one rather than being cut to the little room left.
            used = end < rest.size() ? kPieceUnits : used + end;
            rest = rest.sliced(end);
        }
    }
    if (!piece.runs.isEmpty())
        out.push_back(std::move(piece));
}

void split(std::vector<Block> &blocks)
{
    std::vector<Block> out;
    out.reserve(blocks.size());
    for (Block &b : blocks)
        splitInto(std::move(b), out);
    blocks = std::move(out);
}

// A top-level list or quote in chunks of at most kChunkUnits or kChunkRows rows, the later ones
// joined to the first.
void chunkInto(Block &&b, std::vector<Block> &out)
{
    const bool list = b.kind == Block::Kind::List;
    if (!list && b.kind != Block::Kind::Quote) {
        out.push_back(std::move(b));
        return;
    }
    const std::size_t rows = list ? b.items.size() : b.children.size();
    Block chunk = b;
    chunk.items.clear();
    chunk.children.clear();
    qsizetype cost = 0;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        qsizetype rowCost = kRowUnits;
        if (list) {
            for (const Block &c : b.items[i].blocks)
                rowCost += costOf(c);
        } else {
            rowCost = costOf(b.children[i]);
        }
        if (taken > 0 && (cost + rowCost > kChunkUnits || taken >= std::size_t(kChunkRows))) {
            out.push_back(std::move(chunk));
            chunk = Block();
            chunk.kind = b.kind;
            chunk.joined = true;
            cost = 0;
            taken = 0;
        }
        if (list)
            chunk.items.push_back(std::move(b.items[i]));
        else
            chunk.children.push_back(std::move(b.children[i]));
        cost += rowCost;
        ++taken;
    }
    out.push_back(std::move(chunk));
}

} // namespace

qsizetype costOf(const Block &b)
{
    qsizetype cost = kRowUnits + b.code.size();
    for (const Run &run : b.runs)
        cost += run.text.size();
    for (const Block &c : b.children)
        cost += costOf(c);
    for (const Item &item : b.items) {
        cost += kRowUnits;
        for (const Block &c : item.blocks)
            cost += costOf(c);
    }
    return cost;
}

Bounded bounded(std::span<const JSON> nodes, const Copy &copy, qsizetype units)
{
    Bounded result;
    std::vector<Block> kept;
    qsizetype left = units;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        std::vector<Block> some = block(nodes[n], copy);
        for (Block &b : some) {
            // Cut first, so that what is left out is never read again; marks dropped after count
            // against the budget all the same.
            const qsizetype cost = costOf(b);
            if (left <= 0 || cost > left) {
                result.cut = true;
                if (left > kRowUnits) {
                    trim(b, left);
                    capMarks(b);
                    kept.push_back(std::move(b));
                }
                left = 0;
                break;
            }
            left -= cost;
            capMarks(b);
            kept.push_back(std::move(b));
        }
        if (result.cut)
            break;
    }
    split(kept);
    result.blocks.reserve(kept.size());
    for (Block &b : kept)
        chunkInto(std::move(b), result.blocks);
    if (result.cut) {
        Block note;
        note.text = TextKind::Note;
        Run run;
        run.text = copy[u"blocks.meta.bodyCut"];
        note.runs.append(run);
        result.blocks.push_back(std::move(note));
    }
    return result;
}

} // namespace tarnu::Body
