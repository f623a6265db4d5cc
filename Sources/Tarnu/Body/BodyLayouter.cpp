/*
 * Turns body blocks into placed text layouts, decorations and link rectangles, all appended to one
 * BodyView::Laid. BodyLayouter only forwards gap and place to a BodyLayoutPass. The pass holds one
 * pass's colours, its bold and code fonts, and a small cache of type styles. place lays out one
 * top-level block at a given top. Quotes and lists come back through block for their nested
 * blocks, and every step appends to the same texts, decos and links vectors in reading order. x is
 * measured from the leading edge, and the caller adds the room between top-level blocks with gap.
 */
#include "Tarnu/Body/BodyLayouter.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/TypeRule.h"
#include "TarnuCore/TextBudget.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarnu {

using Body::Block;
using Body::PaletteColor;
using Body::Run;
using namespace BodySizes;

namespace {

// Fixed sizes of the body, in points; its text takes its fonts from the named styles.
constexpr qreal kMarkerMinWidth = 14;
constexpr qreal kListRowSpacing = 6;
constexpr qreal kMarkerGap = 10;
constexpr qreal kItemSpacing = 6;
constexpr qreal kQuoteGap = 12;
constexpr qreal kQuoteSpacing = 8;
constexpr qreal kCodePadding = 12;
constexpr qreal kRulePadding = 6;

// Line breaks inside a block are hard line separators for the layout; copied text gets them
// back as "\n".
QString forLayout(QString text)
{
    // One character is swapped for one, so the run offsets counted on this string stay valid for
    // format ranges and links.
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// The style each kind of text block is set in.
const TextStyle &styleOf(Body::TextKind kind)
{
    switch (kind) {
    case Body::TextKind::Paragraph:
        return Style::bodyLg;
    case Body::TextKind::Description:
        return Style::secondaryBodyLg;
    case Body::TextKind::Heading:
        return Style::title;
    case Body::TextKind::Subheading:
        return Style::label;
    case Body::TextKind::Note:
        return Style::mutedBodyLg;
    }
    // Reached only for a value outside the listed kinds; such a block falls back to the paragraph
    // style.
    return Style::bodyLg;
}

} // namespace

// The blocks laid out top to bottom into the Laid it serves, with the fonts and styles of one
// pass made once.
class BodyLayoutPass {
public:
    // A laid-out block's height and its first text baseline. The baseline stays empty for a stack
    // with no blocks, or one whose first block has none. A rule reports its full height as its
    // baseline.
    struct Box {
        qreal height = 0;
        std::optional<qreal> baseline; // of the first line of text, from the box's top
    };

    // The bold and code fonts are built once here, because text() reuses them for every run of
    // every block in the pass.
    BodyLayoutPass(BodyView::Laid &out, bool arabic, bool rtl)
        : m_out(out)
        , m_arabic(arabic)
        , m_rtl(rtl)
        , m_colors(Kit::colors())
        , m_bold(tarnu::font(Style::bodyStrong, arabic))
        , m_codeRun(tarnu::font(Style::codeRun, arabic))
    {
    }

    // The box takes the first block's baseline, and stays without one if that block has none, even
    // when later blocks have one. Example: blocks 20 and 30 high with spacing 8 give a height of
    // 58.
    Box stack(const std::vector<Block> &blocks, qreal x, qreal w, qreal y, qreal spacing)
    {
        Box box;
        bool first = true;
        for (const Block &b : blocks) {
            if (!first)
                box.height += gap(b, spacing);
            const Box one = block(b, x, w, y + box.height);
            if (first && one.baseline)
                box.baseline = box.height + *one.baseline;
            box.height += one.height;
            first = false;
        }
        return box;
    }

    // The room above `b` after the block before it: `spacing`, or a piece's own for the later
    // pieces of a block laid out in pieces.
    qreal gap(const Block &b, qreal spacing)
    {
        // Only a joined block, a later piece of a split block, takes its kind's own spacing.
        // Joined code and rule pieces get no room at all, so they touch the piece before.
        if (!b.joined)
            return spacing;
        switch (b.kind) {
        case Block::Kind::Text:
            return style(b.text).lineSpacing;
        case Block::Kind::List:
            return kListRowSpacing;
        case Block::Kind::Quote:
            return kQuoteSpacing;
        case Block::Kind::Code:
        case Block::Kind::Rule:
            break;
        }
        return 0;
    }

    // Public entry for one top-level block; nested blocks go through stack instead.
    Box one(const Block &b, qreal x, qreal w, qreal y) { return block(b, x, w, y); }

private:
    Box block(const Block &b, qreal x, qreal w, qreal y)
    {
        switch (b.kind) {
        case Block::Kind::Text:
            return text(b, x, w, y);
        case Block::Kind::Code:
            return code(b, x, w, y);
        case Block::Kind::Rule: {
            m_out.decos.push_back(
                {BodyView::Laid::Deco::Rule, QRectF(x, y + kRulePadding, w, 1), &ColorScheme::rule, {}});
            // A 1-point line with kRulePadding above and below: 6 + 1 + 6 gives 13. The baseline
            // is put at the rule's bottom.
            const qreal h = 2 * kRulePadding + 1;
            return {h, h};
        }
        case Block::Kind::Quote:
            return quote(b, x, w, y);
        case Block::Kind::List:
            return list(b, x, w, y);
        }
        return {};
    }

    // Owns its QTextLayout until addText moves it into the Laid.
    struct Shaped {
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;
        qreal baseline = 0;
    };

    // Breaks `text` into lines `width` wide, at word boundaries, or anywhere when one word is too
    // long. lineSpacing is added between lines only. Example: three 20-high lines with spacing 4
    // give 68. The baseline is the first line's ascent. When no line is made, the style's font
    // height and ascent stand in, so the block still takes one line's room.
    Shaped layOutText(const QString &text, const TextStyle &style,
        const QList<QTextLayout::FormatRange> &formats, qreal width, qreal lineSpacing, Qt::Alignment align,
        Qt::LayoutDirection direction)
    {
        Shaped laid;
        TextBudget::meter().note(text.size());
        laid.layout = std::make_unique<QTextLayout>(text, tarnu::font(style, m_arabic));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // AlignAbsolute keeps Left and Right as the physical sides even when the text direction is
        // detected as right to left, so the caller's alignment decides the side.
        option.setAlignment(Qt::AlignAbsolute | align);
        option.setTextDirection(direction);
        laid.layout->setTextOption(option);
        laid.layout->setFormats(formats);
        laid.layout->setCacheEnabled(false);
        qreal y = 0;
        int lines = 0;
        laid.layout->beginLayout();
        for (;;) {
            QTextLine line = laid.layout->createLine();
            if (!line.isValid())
                break;
            // Clamped to 1, so a zero or negative width still gives each line a positive width.
            line.setLineWidth(std::max<qreal>(1, width));
            if (lines > 0)
                y += lineSpacing;
            line.setPosition(QPointF(0, y));
            if (lines == 0)
                laid.baseline = line.ascent();
            y += line.height();
            ++lines;
        }
        laid.layout->endLayout();
        if (lines == 0) {
            const QFontMetricsF fm = tarnu::metrics(style, m_arabic);
            y = fm.height();
            laid.baseline = fm.ascent();
        }
        laid.height = y;
        return laid;
    }

    // Body text starts at the interface's leading edge, whatever its own direction.
    Qt::Alignment leading() const { return m_rtl ? Qt::AlignRight : Qt::AlignLeft; }
    // Used for list markers, so that a marker sits against the content side of its frame.
    Qt::Alignment trailing() const { return m_rtl ? Qt::AlignLeft : Qt::AlignRight; }

    // Returns the new text's index, which links refer to. Selectable texts are also recorded in
    // `selectable` in the order they are added, which is reading order.
    int addText(Shaped &&laid, const QRectF &rect, bool selectable, bool joined = false)
    {
        const int index = int(m_out.texts.size());
        m_out.texts.push_back({std::move(laid.layout), rect, selectable, joined});
        if (selectable)
            m_out.selectable.push_back(index);
        return index;
    }

    // All runs are joined into one string with one format range per run, so a text block is a
    // single QTextLayout. Link runs take the accent colour and an underline whatever their own
    // flags say. Link rectangles are measured only after layout.
    Box text(const Block &b, qreal x, qreal w, qreal y)
    {
        const TextStyle &base = styleOf(b.text);
        const TypeStyle &style = this->style(b.text);
        const QColor ink = m_colors.block(base.ink);
        QString all;
        QList<QTextLayout::FormatRange> formats;
        struct PendingLink {
            int start;
            int length;
            QUrl url;
        };
        QList<PendingLink> links;
        for (const Run &run : b.runs) {
            const int start = int(all.size());
            all += forLayout(run.text);
            const int length = int(all.size()) - start;
            // An empty run adds no format range and no link.
            if (length == 0)
                continue;
            QTextCharFormat f;
            // A code or bold run replaces the style's font outright; italic is applied on top of
            // whichever of the three is chosen.
            QFont font = run.font == Body::RunFont::Code ? m_codeRun
                : run.font == Body::RunFont::Bold        ? m_bold
                                                         : style.font;
            if (run.italic)
                font.setItalic(true);
            f.setFont(font);
            const bool link = !run.link.isEmpty();
            const QColor color = link ? m_colors.block(&ColorScheme::interactiveAccent) : ink;
            f.setForeground(color);
            if (run.underline || link) {
                f.setFontUnderline(true);
                f.setUnderlineColor(color);
            }
            if (run.strike)
                f.setFontStrikeOut(true);
            if (run.highlight)
                f.setBackground(m_colors.block(&ColorScheme::warningSoft));
            formats.append({start, length, f});
            if (link)
                links.append({start, length, run.link});
        }
        // topPadding lies above the text, yet it counts in both the height and the baseline that
        // are returned.
        const qreal top = b.topPadding;
        Shaped laid
            = layOutText(all, base, formats, w, style.lineSpacing, leading(), Qt::LayoutDirectionAuto);
        // Taken before the move: moving the unique_ptr into m_out leaves the QTextLayout at the
        // same address, so linkRects can still read it.
        const QTextLayout *layout = laid.layout.get();
        const qreal height = laid.height;
        const qreal baseline = laid.baseline;
        const int index = addText(std::move(laid), QRectF(x, y + top, w, height), true, b.joined);
        for (const PendingLink &l : links)
            m_out.links.push_back({index, l.start, l.length, l.url, linkRects(*layout, l.start, l.length)});
        return {top + height, top + baseline};
    }

    static QList<QRectF> linkRects(const QTextLayout &layout, int start, int length)
    {
        QList<QRectF> rects;
        const int end = start + length;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const int from = std::max(start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to)
                continue;
            const qreal x1 = line.cursorToX(from);
            const qreal x2 = line.cursorToX(to);
            rects.append(QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()));
        }
        return rects;
    }

    // The code is inset by kCodePadding on every side. Its fill is added to decos first, and paint
    // draws decos before texts. Example: width 300 leaves a text area 276 wide.
    Box code(const Block &b, qreal x, qreal w, qreal y)
    {
        QTextCharFormat f;
        f.setForeground(m_colors.block(&ColorScheme::ink));
        const QString text = forLayout(b.code);
        const qreal inner = w - 2 * kCodePadding;
        Shaped laid = layOutText(
            text, Style::codeBlock, {{0, int(text.size()), f}}, inner, 0, leading(), Qt::LayoutDirectionAuto);
        const qreal height = laid.height;
        const qreal baseline = laid.baseline;
        m_out.decos.push_back({BodyView::Laid::Deco::CodeBack, QRectF(x, y, w, height + 2 * kCodePadding),
            &ColorScheme::fill, {}});
        addText(std::move(laid), QRectF(x + kCodePadding, y + kCodePadding, inner, height), true, b.joined);
        return {height + 2 * kCodePadding, kCodePadding + baseline};
    }

    Box quote(const Block &b, qreal x, qreal w, qreal y)
    {
        // The bar is pushed before the children are laid out, so it comes ahead of their decos;
        // its rect is filled in once their height is known.
        const std::size_t bar = m_out.decos.size();
        m_out.decos.push_back({BodyView::Laid::Deco::Bar, {}, &ColorScheme::lineStrong, {}});
        const qreal indent = kQuoteBarWidth + kQuoteGap;
        const Box inside = stack(b.children, x + indent, w - indent, y, kQuoteSpacing);
        // A later chunk of a long quote continues the bar of the one before.
        const qreal above = b.joined ? kQuoteSpacing : 0;
        m_out.decos[bar].rect = QRectF(x, y - above, kQuoteBarWidth, inside.height + above);
        // A quote with no text baseline reports its bottom as its baseline.
        return {inside.height, inside.baseline.value_or(inside.height)};
    }

    // Moves every text and deco added from the given indices onward down by dy. list uses it to
    // drop an item's content after laying it out.
    void shift(std::size_t texts, std::size_t decos, qreal dy)
    {
        if (dy == 0)
            return;
        for (std::size_t i = texts; i < m_out.texts.size(); ++i)
            m_out.texts[i].rect.translate(0, dy);
        for (std::size_t i = decos; i < m_out.decos.size(); ++i)
            m_out.decos[i].rect.translate(0, dy);
    }

    // Each item is a marker frame followed by its blocks, indented by the marker width plus
    // kMarkerGap. Once both are laid out, the one whose first baseline is higher moves down so the
    // two line up. The row takes the lower bottom of the two.
    Box list(const Block &b, qreal x, qreal w, qreal y)
    {
        Box box;
        bool first = true;
        for (const Body::Item &item : b.items) {
            if (!first)
                box.height += kListRowSpacing;
            const qreal top = y + box.height;
            // The marker, at the trailing edge of a frame at least 14 wide.
            qreal markerWidth = kMarkerMinWidth;
            qreal markerHeight = 0;
            qreal markerBaseline = 0;
            std::optional<std::size_t> markerText;
            std::optional<std::size_t> markerDeco;
            if (item.marker == Body::MarkerKind::Checked || item.marker == Body::MarkerKind::Unchecked) {
                const qreal side = Symbols::boxSide(kMarkerSize);
                markerWidth = std::max(markerWidth, side);
                markerHeight = side;
                // The symbol sits on the text's baseline as a glyph would: its drawn square
                // (inset an eighth of the box) reaches just below the baseline, like the bottom
                // of a round letter.
                markerBaseline = side * 0.8;
                const bool checked = item.marker == Body::MarkerKind::Checked;
                markerDeco = m_out.decos.size();
                m_out.decos.push_back(
                    {BodyView::Laid::Deco::Symbol, QRectF(x + markerWidth - side, top, side, side),
                        checked ? &ColorScheme::successInk : &ColorScheme::lineStrong,
                        checked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square")});
            } else {
                const QString mark
                    = item.marker == Body::MarkerKind::Number ? item.number : QStringLiteral("•");
                // The frame widens to fit a long number. Each item does this on its own, so items
                // of one list can get different indents.
                markerWidth = std::max(markerWidth,
                    std::ceil(tarnu::metrics(Style::bodyStrong, m_arabic).horizontalAdvance(mark)));
                QTextCharFormat f;
                f.setForeground(m_colors.block(&ColorScheme::inkMuted));
                Shaped laid = layOutText(mark, Style::bodyStrong, {{0, int(mark.size()), f}}, markerWidth, 0,
                    trailing(), m_rtl ? Qt::RightToLeft : Qt::LeftToRight);
                markerHeight = laid.height;
                markerBaseline = laid.baseline;
                markerText = m_out.texts.size();
                addText(std::move(laid), QRectF(x, top, markerWidth, markerHeight), false);
            }
            const std::size_t textsFrom = m_out.texts.size();
            const std::size_t decosFrom = m_out.decos.size();
            const qreal indent = markerWidth + kMarkerGap;
            const Box content = stack(item.blocks, x + indent, w - indent, top, kItemSpacing);
            // Marker and content share the first text baseline.
            const qreal baseline
                = content.baseline ? std::max(*content.baseline, markerBaseline) : markerBaseline;
            const qreal contentShift = content.baseline ? baseline - *content.baseline : 0;
            const qreal markerShift = baseline - markerBaseline;
            shift(textsFrom, decosFrom, contentShift);
            if (markerText)
                m_out.texts[*markerText].rect.translate(0, markerShift);
            if (markerDeco)
                m_out.decos[*markerDeco].rect.translate(0, markerShift);
            if (first)
                box.baseline = box.height + baseline;
            // The row height is the taller of the shifted content and the shifted marker.
            box.height += std::max(contentShift + content.height, markerShift + markerHeight);
            first = false;
        }
        return box;
    }

    // The few type styles a body uses, made once per layout.
    const TypeStyle &style(Body::TextKind kind)
    {
        for (const auto &[k, s] : m_styles) {
            if (k == kind)
                return s;
        }
        m_styles.emplace_back(kind, typeStyle(styleOf(kind), m_arabic));
        return m_styles.back().second;
    }

    // The Laid being filled; it must outlive the pass.
    BodyView::Laid &m_out;
    bool m_arabic;
    bool m_rtl;
    Colors m_colors;
    QFont m_bold;
    QFont m_codeRun;
    std::vector<std::pair<Body::TextKind, TypeStyle>> m_styles;
};

// One pass per layouter, so the fonts and the style cache last for one slice.
BodyLayouter::BodyLayouter(BodyView::Laid &out, bool arabic, bool rtl)
    : m_pass(std::make_unique<BodyLayoutPass>(out, arabic, rtl))
{
}

BodyLayouter::~BodyLayouter() = default;

qreal BodyLayouter::gap(const Block &b, qreal spacing)
{
    return m_pass->gap(b, spacing);
}

// Places the block at x 0, the leading edge, and drops its baseline. The caller adds the returned
// height to its running top.
qreal BodyLayouter::place(const Block &b, qreal width, qreal y)
{
    return m_pass->one(b, 0, width, y).height;
}

} // namespace tarnu
