// What a body document draws, decided once from its JSON nodes: text blocks with their styled
// runs, lists with their markers, quotes, code blocks and rules. BodyView lays this out and
// paints it; keeping the decisions here lets them be checked without any widget.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <span>
#include <vector>

#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Tokens.h"

namespace tarnu::Body {

using PaletteColor = quint32 ColorScheme::*;

// Lists and quotes inside each other deeper than this are not drawn as further levels: what they
// hold is drawn flat at this level, in reading order. Real bodies stay far below it; a hostile
// one cannot exhaust the stack or push its text out of the column.
inline constexpr int kMaxDepth = 12;

// The text a body draws at most, in UTF-16 units; past it a note says the rest is not shown.
inline constexpr qsizetype kMaxUnits = 1000000;
// A text or code block longer than this is drawn in pieces of at most this many units, each laid
// out on its own: the cost of one layout stays small whatever one paragraph holds.
inline constexpr qsizetype kPieceUnits = 2000;
// A list or quote at the top holding more text than this is drawn as several lists or quotes,
// so that a body can be laid out a few top-level blocks at a time.
inline constexpr qsizetype kChunkUnits = 4000;

// The font a run is set in. Code wins over bold; bold is the bold face at a fixed 17 points,
// code the system monospaced font at a fixed 15.
enum class RunFont : quint8 { Base, Bold, Code };

struct Run {
    QString text; // a hard break is the run "\n"
    RunFont font = RunFont::Base;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool highlight = false;
    // Set only for a link that may be opened: http and https with a host, mailto with an address.
    QUrl link;

    friend bool operator==(const Run &, const Run &) = default;
};

enum class MarkerKind : quint8 { Bullet, Number, Checked, Unchecked };

// What a text block is, which decides the style it is set in: a paragraph; an idea's
// description, quieter; a heading of level 1 or 2; a lower heading; the note that says the rest of
// a long body is not shown.
enum class TextKind : quint8 { Paragraph, Description, Heading, Subheading, Note };

struct Block;

struct Item {
    MarkerKind marker = MarkerKind::Bullet;
    QString number; // "1.", "2." … for numbered items; empty otherwise
    std::vector<Block> blocks;
};

struct Block {
    enum class Kind : quint8 { Text, List, Quote, Code, Rule };
    Kind kind = Kind::Text;

    // Text: what it is (its style follows), the room above, the runs in order.
    TextKind text = TextKind::Paragraph;
    double topPadding = 0;
    QList<Run> runs;
    // A heading's level as readers are told it, 1 to 6 (a missing or odd level reads as 1); 0 for
    // every other text block.
    int headingLevel = 0;

    // Code: the text, unstyled.
    QString code;

    // List: one entry per element of the list's content.
    std::vector<Item> items;

    // Quote: the blocks it holds.
    std::vector<Block> children;

    // A piece of the block before it, cut for layout: it follows that block with no room between
    // (a list's or quote's usual row spacing for those) and is copied as part of it.
    bool joined = false;

    // All the text of a text block, runs joined.
    QString plainText() const;
};

// The UTF-16 units of text a block draws, with all it holds.
qsizetype unitsOf(const Block &b);
// What laying the block out costs, in the units of the text budget: its text, and a little for
// each block and list row it holds (a body of many empty rows is no cheaper than one of text).
qsizetype costOf(const Block &b);

// The open-able address of a link mark's "href": empty unless it is a string that parses as an
// absolute http or https address with a host, or a mailto address.
QUrl linkTarget(const JSON &href);

// The styled runs of the inline nodes of a text block.
QList<Run> inlineRuns(const JSON &content);

// The blocks of one block node at `depth` levels of lists and quotes (0 at the top). A node that
// draws nothing (an empty paragraph) gives none; a list or quote at kMaxDepth gives what it holds,
// flattened.
std::vector<Block> block(const JSON &node, const Copy &copy, int depth = 0);

// The blocks of a sequence of block nodes (the document's top level, a quote, a list item).
std::vector<Block> blocks(std::span<const JSON> nodes, const Copy &copy, int depth = 0);

// A list node: its items with their markers and content.
Block list(const JSON &node, const Copy &copy, int depth = 0);

struct Bounded {
    std::vector<Block> blocks;
    bool cut = false; // the text ran past `units`; the last block is the note saying so
};

// The blocks of a document's top level, bounded for drawing: at most `units` of text (the rest
// left out, with a muted note from the copy table at the end), runs of combining marks capped
// per letter, long texts in pieces (kPieceUnits) and large top-level lists and quotes in chunks
// (kChunkUnits). Nodes past the budget are not read.
Bounded bounded(std::span<const JSON> nodes, const Copy &copy, qsizetype units = kMaxUnits);

} // namespace tarnu::Body
