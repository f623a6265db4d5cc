#include "Tarnu/Body/BodyView.h"

#include "Tarnu/Body/BodyAccessible.h"
#include "Tarnu/Body/BodyLinks.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Symbols.h"
#include "Tarnu/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "TarnuCore/TextBudget.h"

namespace tarnu {

using Body::Block;
using Body::PaletteColor;
using Body::Run;

namespace {

// Fixed sizes of the body, in points; body text itself follows its role through macSize.
constexpr qreal kBoldSize = 17;
constexpr qreal kCodeRunSize = 15;
constexpr qreal kCodeBlockSize = 13;
constexpr qreal kMarkerSize = 17;
constexpr qreal kMarkerMinWidth = 14;
constexpr qreal kBlockSpacing = 10;
constexpr qreal kListRowSpacing = 6;
constexpr qreal kMarkerGap = 10;
constexpr qreal kItemSpacing = 6;
constexpr qreal kQuoteBarWidth = 3;
constexpr qreal kQuoteGap = 12;
constexpr qreal kQuoteSpacing = 8;
constexpr qreal kCodePadding = 12;
constexpr qreal kCodeRadius = 9;
constexpr qreal kRulePadding = 6;
// What is laid out in one go, in the units of Body::costOf (a few milliseconds' work); the rest
// of a longer body follows a slice at a time from the event loop.
constexpr qsizetype kSliceUnits = 6000;
// The first slice, laid out as the view is first shown, holds the top of a window's worth, all
// within one frame with the rest of the screen; the next slice fills the window a turn later.
constexpr qsizetype kFirstSliceUnits = 1500;

QFont monospace(qreal pixelSize)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Fonts::setPixelSize(f, pixelSize);
    return f;
}

// Line breaks inside a block are hard line separators for the layout; copied text gets them
// back as "\n".
QString forLayout(QString text)
{
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

QString forCopy(QString text)
{
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace

struct BodyView::Laid {
    struct Text {
        std::unique_ptr<QTextLayout> layout;
        QRectF rect; // where the text sits, x from the leading edge
        bool selectable = true; // list markers are not part of the text
        bool joined = false; // a later piece of the text before: copied without a line break
    };
    struct Deco {
        enum Kind { CodeBack, Bar, Rule, Symbol } kind;
        QRectF rect;
        PaletteColor color;
        QString symbol;
    };
    struct Link {
        int text; // index into texts
        int start;
        int length;
        QUrl url;
        QList<QRectF> rects; // one per line it covers, in the text layout's coordinates
    };

    qreal width = 0;
    qreal height = 0; // of what is laid out so far
    // Laid out a slice at a time: the next top-level block to lay out, and the cost laid so far.
    std::size_t next = 0;
    qsizetype costDone = 0;
    bool done = false;
    qreal estimate = 0; // the height of the blocks still to lay out, guessed from those laid
    std::vector<Text> texts;
    std::vector<int> selectable; // indices into texts, in reading order
    std::vector<Deco> decos;
    std::vector<Link> links;
};

namespace {

struct Box {
    qreal height = 0;
    std::optional<qreal> baseline; // of the first line of text, from the box's top
};

// Lays the blocks out top to bottom with x measured from the leading edge; the view mirrors the
// rectangles when it paints right to left.
class Layouter {
public:
    Layouter(BodyView::Laid &out, bool arabic, bool rtl)
        : m_out(out)
        , m_arabic(arabic)
        , m_rtl(rtl)
        , m_colors(Kit::colors())
        , m_bold(Fonts::face(u"Zain-Bold", kBoldSize))
        , m_codeRun(monospace(kCodeRunSize))
        , m_codeBlock(monospace(kCodeBlockSize))
        , m_marker(Fonts::face(u"Zain-Bold", kMarkerSize))
    {
    }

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
        if (!b.joined)
            return spacing;
        switch (b.kind) {
        case Block::Kind::Text:
            return style(b.role).lineSpacing;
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

    struct Shaped {
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;
        qreal baseline = 0;
    };

    Shaped layOutText(const QString &text, const QFont &font, const QList<QTextLayout::FormatRange> &formats,
        qreal width, qreal lineSpacing, Qt::Alignment align, Qt::LayoutDirection direction)
    {
        Shaped laid;
        TextBudget::meter().note(text.size());
        laid.layout = std::make_unique<QTextLayout>(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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
            const QFontMetricsF fm(font);
            y = fm.height();
            laid.baseline = fm.ascent();
        }
        laid.height = y;
        return laid;
    }

    // Body text starts at the interface's leading edge, whatever its own direction.
    Qt::Alignment leading() const { return m_rtl ? Qt::AlignRight : Qt::AlignLeft; }
    Qt::Alignment trailing() const { return m_rtl ? Qt::AlignLeft : Qt::AlignRight; }

    int addText(Shaped &&laid, const QRectF &rect, bool selectable, bool joined = false)
    {
        const int index = int(m_out.texts.size());
        m_out.texts.push_back({std::move(laid.layout), rect, selectable, joined});
        if (selectable)
            m_out.selectable.push_back(index);
        return index;
    }

    Box text(const Block &b, qreal x, qreal w, qreal y)
    {
        const TypeStyle &style = this->style(b.role);
        const QColor ink = m_colors.block(b.color);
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
            if (length == 0)
                continue;
            QTextCharFormat f;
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
        const qreal top = b.topPadding;
        Shaped laid
            = layOutText(all, style.font, formats, w, style.lineSpacing, leading(), Qt::LayoutDirectionAuto);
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

    Box code(const Block &b, qreal x, qreal w, qreal y)
    {
        const QFont &font = m_codeBlock;
        QTextCharFormat f;
        f.setForeground(m_colors.block(&ColorScheme::ink));
        const QString text = forLayout(b.code);
        const qreal inner = w - 2 * kCodePadding;
        Shaped laid = layOutText(
            text, font, {{0, int(text.size()), f}}, inner, 0, leading(), Qt::LayoutDirectionAuto);
        const qreal height = laid.height;
        const qreal baseline = laid.baseline;
        m_out.decos.push_back({BodyView::Laid::Deco::CodeBack, QRectF(x, y, w, height + 2 * kCodePadding),
            &ColorScheme::fill, {}});
        addText(std::move(laid), QRectF(x + kCodePadding, y + kCodePadding, inner, height), true, b.joined);
        return {height + 2 * kCodePadding, kCodePadding + baseline};
    }

    Box quote(const Block &b, qreal x, qreal w, qreal y)
    {
        const std::size_t bar = m_out.decos.size();
        m_out.decos.push_back({BodyView::Laid::Deco::Bar, {}, &ColorScheme::lineStrong, {}});
        const qreal indent = kQuoteBarWidth + kQuoteGap;
        const Box inside = stack(b.children, x + indent, w - indent, y, kQuoteSpacing);
        // A later chunk of a long quote continues the bar of the one before.
        const qreal above = b.joined ? kQuoteSpacing : 0;
        m_out.decos[bar].rect = QRectF(x, y - above, kQuoteBarWidth, inside.height + above);
        return {inside.height, inside.baseline.value_or(inside.height)};
    }

    void shift(std::size_t texts, std::size_t decos, qreal dy)
    {
        if (dy == 0)
            return;
        for (std::size_t i = texts; i < m_out.texts.size(); ++i)
            m_out.texts[i].rect.translate(0, dy);
        for (std::size_t i = decos; i < m_out.decos.size(); ++i)
            m_out.decos[i].rect.translate(0, dy);
    }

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
                const QFont &font = m_marker;
                markerWidth = std::max(markerWidth, std::ceil(QFontMetricsF(font).horizontalAdvance(mark)));
                QTextCharFormat f;
                f.setForeground(m_colors.block(&ColorScheme::inkMuted));
                Shaped laid = layOutText(mark, font, {{0, int(mark.size()), f}}, markerWidth, 0, trailing(),
                    m_rtl ? Qt::RightToLeft : Qt::LeftToRight);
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
            box.height += std::max(contentShift + content.height, markerShift + markerHeight);
            first = false;
        }
        return box;
    }

    // The few type styles a body uses, made once per layout.
    const TypeStyle &style(const TypeRole &role)
    {
        for (const auto &[r, s] : m_styles) {
            if (r == role)
                return s;
        }
        m_styles.emplace_back(role, typeStyle(role, std::nullopt, m_arabic));
        return m_styles.back().second;
    }

    BodyView::Laid &m_out;
    bool m_arabic;
    bool m_rtl;
    Colors m_colors;
    QFont m_bold;
    QFont m_codeRun;
    QFont m_codeBlock;
    QFont m_marker;
    std::vector<std::pair<TypeRole, TypeStyle>> m_styles;
};

} // namespace

BodyView::BodyView(Prefs *prefs, QWidget *parent)
    : QWidget(parent)
    , m_prefs(prefs)
    , m_opener(bodyLinkOpener())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    BodyAccessible::attach(this);
    // Colours live in the laid-out text, so a new palette lays it out again.
    Kit::followPalette(this, [this] {
        invalidate();
        update();
    });
    if (m_prefs) {
        // Number texts and Arabic line heights follow the language.
        connect(m_prefs, &Prefs::localeChanged, this, [this] { rebuild(); });
    }
}

BodyView::~BodyView() = default;

void BodyView::setNodes(const QList<JSON> &nodes)
{
    m_nodes = nodes;
    m_anchor = m_cursor = {};
    m_focusLink = -1;
    m_pressedLink = -1;
    rebuild();
}

bool BodyView::setBodyJson(const QString &text)
{
    const std::optional<BodyDoc> doc = BodyDoc::parse(text);
    setNodes(doc ? doc->nodes : QList<JSON>());
    return doc.has_value();
}

void BodyView::setLinkOpener(UrlOpener opener)
{
    m_opener = std::move(opener);
}

bool BodyView::arabic() const
{
    return m_prefs && m_prefs->isArabic();
}

void BodyView::rebuild()
{
    Body::Bounded bounded
        = Body::bounded(std::span<const JSON>(m_nodes.constData(), std::size_t(m_nodes.size())),
            m_prefs ? m_prefs->copy() : Copy());
    m_blocks = std::move(bounded.blocks);
    m_cut = bounded.cut;
    m_costs.clear();
    m_totalCost = 0;
    for (const Block &b : m_blocks) {
        m_costs.push_back(Body::costOf(b));
        m_totalCost += m_costs.back();
    }
    invalidate();
    updateGeometry();
    update();
    Q_EMIT documentChanged();
}

void BodyView::invalidate()
{
    m_laid.reset();
    m_probe.reset();
    m_heights.clear();
    m_guesses.clear();
    // Only a body with links has anything for Tab to reach.
    bool links = false;
    std::vector<const Block *> todo;
    for (const Block &b : m_blocks)
        todo.push_back(&b);
    while (!links && !todo.empty()) {
        const Block *b = todo.back();
        todo.pop_back();
        for (const Run &r : b->runs)
            links = links || !r.link.isEmpty();
        for (const Block &c : b->children)
            todo.push_back(&c);
        for (const Body::Item &item : b->items)
            for (const Block &c : item.blocks)
                todo.push_back(&c);
    }
    setFocusPolicy(links ? Qt::StrongFocus : Qt::ClickFocus);
}

std::unique_ptr<BodyView::Laid> BodyView::layOut(qreal width) const
{
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    // Nothing to lay out before the view has a width: a body laid out one letter to a line
    // would cost much and show nothing.
    if (width <= 0) {
        laid->done = true;
        return laid;
    }
    layOutSlice(*laid);
    return laid;
}

void BodyView::layOutSlice(Laid &l) const
{
    Layouter layouter(l, arabic(), layoutDirection() == Qt::RightToLeft);
    TextBudget::meter().newPass();
    qsizetype spent = 0;
    const qsizetype budget = l.next == 0 ? kFirstSliceUnits : kSliceUnits;
    while (l.next < m_blocks.size() && (spent == 0 || spent + m_costs[l.next] <= budget)) {
        const Block &b = m_blocks[l.next];
        if (l.next > 0)
            l.height += layouter.gap(b, kBlockSpacing);
        l.height += layouter.one(b, 0, l.width, l.height).height;
        spent += m_costs[l.next];
        l.costDone += m_costs[l.next];
        ++l.next;
    }
    l.done = l.next >= m_blocks.size();
    // The rest is guessed at the height per cost of what is laid out, until it is laid out too.
    l.estimate
        = l.done ? 0 : qreal(m_totalCost - l.costDone) * l.height / qreal(std::max<qsizetype>(1, l.costDone));
    ++m_slices;
}

void BodyView::continueLater() const
{
    if (m_continuing || !m_laid || m_laid->done)
        return;
    m_continuing = true;
    auto *self = const_cast<BodyView *>(this);
    QTimer::singleShot(0, self, [self] {
        self->m_continuing = false;
        if (!self->m_laid || self->m_laid->done)
            return;
        self->layOutSlice(*self->m_laid);
        const int height = shownHeight(*self->m_laid);
        if (self->m_laid->done)
            self->m_heights.insert(int(self->m_laid->width), height);
        // The column around lays itself out again when the guess has moved by a tenth, and once
        // the body is laid out whole.
        if (self->m_laid->done || std::abs(height - self->height()) * 10 > self->height())
            self->updateGeometry();
        self->update();
        self->continueLater();
    });
}

int BodyView::shownHeight(const Laid &l)
{
    return int(std::ceil(l.height + l.estimate));
}

bool BodyView::layingOut() const
{
    return m_laid && !m_laid->done;
}

const BodyView::Laid &BodyView::laid() const
{
    if (!m_laid || m_laid->width != width()) {
        m_laid = layOut(width());
        continueLater();
    }
    return *m_laid;
}

int BodyView::heightForWidth(int width) const
{
    if (m_laid && m_laid->width == width)
        return shownHeight(*m_laid);
    if (const auto it = m_heights.constFind(width); it != m_heights.cend())
        return *it;
    // Layouts ask at several widths before they settle: a width asked before is answered with
    // the guess its first slice made, not laid out again.
    if (const auto it = m_guesses.constFind(width); it != m_guesses.cend())
        return *it;
    if (m_laid && m_laid->width == this->width() && this->width() > 0) {
        // Asked about another width while laid out at its own: a first slice at that width
        // guesses the height, and the view's own layout is kept.
        if (!m_probe || m_probe->width != width)
            m_probe = layOut(width);
        const int h = shownHeight(*m_probe);
        (m_probe->done ? m_heights : m_guesses).insert(width, h);
        return h;
    }
    if (m_laid && !m_laid->done)
        m_guesses.insert(int(m_laid->width), shownHeight(*m_laid));
    // Kept: the layout that asks is about to give the view this width, and paint reuses it.
    m_laid = layOut(width);
    continueLater();
    const int h = shownHeight(*m_laid);
    if (m_laid->done)
        m_heights.insert(width, h);
    return h;
}

QSize BodyView::sizeHint() const
{
    constexpr int kWidth = 480;
    return QSize(kWidth, heightForWidth(kWidth));
}

QSize BodyView::minimumSizeHint() const
{
    return QSize(0, 0);
}

QRectF BodyView::visual(const QRectF &logical, qreal width) const
{
    if (layoutDirection() != Qt::RightToLeft)
        return logical;
    return QRectF(width - logical.right(), logical.y(), logical.width(), logical.height());
}

void BodyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void BodyView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        invalidate();
        update();
    }
    QWidget::changeEvent(event);
}

void BodyView::paintEvent(QPaintEvent *event)
{
    // Per block, from the leading edge (mirrored in Arabic):
    //   codeBlock   [ fill, radius 9 | 12 pad | mono 13 text ]
    //   blockquote  [ lineStrong bar 3 ] 12 [ children ]
    //   list row    [ marker, trailing in ≥14 ] 10 [ children ]  (first baselines shared)
    //   rule        6 / rule 1 / 6
    // then the text layouts with their marks, the selection over them, the focus ring on a link.
    const Laid &l = laid();
    const Colors &colors = Kit::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF clip = event->rect();
    const qreal w = width();

    for (const Laid::Deco &d : l.decos) {
        const QRectF r = visual(d.rect, w);
        if (!r.adjusted(0, -1, 0, 1).intersects(clip))
            continue;
        switch (d.kind) {
        case Laid::Deco::CodeBack:
            p.setPen(Qt::NoPen);
            p.setBrush(colors.block(d.color));
            p.drawRoundedRect(r, kCodeRadius, kCodeRadius);
            break;
        case Laid::Deco::Bar:
            p.setPen(Qt::NoPen);
            p.setBrush(colors.block(d.color));
            p.drawRoundedRect(r, kQuoteBarWidth / 2, kQuoteBarWidth / 2);
            break;
        case Laid::Deco::Rule:
            p.fillRect(QRectF(r.x(), std::round(r.y()), r.width(), 1), colors.block(d.color));
            break;
        case Laid::Deco::Symbol:
            Symbols::paint(p, r, d.symbol, kMarkerSize, colors.block(d.color));
            break;
        }
    }

    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    const bool selection = from.text >= 0 && from != to;
    QTextCharFormat selected;
    selected.setBackground(colors.selection());
    for (std::size_t s = 0, i = 0; i < l.texts.size(); ++i) {
        const Laid::Text &t = l.texts[i];
        const QRectF r = visual(t.rect, w);
        QList<QTextLayout::FormatRange> ranges;
        if (t.selectable) {
            const int si = int(s++);
            if (selection && si >= from.text && si <= to.text) {
                const int start = si == from.text ? from.pos : 0;
                const int end = si == to.text ? to.pos : int(t.layout->text().size());
                if (end > start)
                    ranges.append({start, end - start, selected});
            }
        }
        if (!r.intersects(clip))
            continue;
        t.layout->draw(&p, r.topLeft(), ranges);
    }

    if (m_focusLink >= 0 && m_focusLink < int(l.links.size()) && hasFocus()) {
        const Laid::Link &link = l.links[std::size_t(m_focusLink)];
        const QRectF r = visual(l.texts[std::size_t(link.text)].rect, w);
        p.setPen(QPen(colors.focus(), 2));
        p.setBrush(Qt::NoBrush);
        for (const QRectF &lr : link.rects)
            p.drawRoundedRect(lr.translated(r.topLeft()).adjusted(-2, 0, 2, 0), 3, 3);
    }
}

BodyView::Spot BodyView::spotAt(const QPointF &pos, bool nearest) const
{
    const Laid &l = laid();
    int best = -1;
    qreal bestDistance = 0;
    for (std::size_t s = 0; s < l.selectable.size(); ++s) {
        const QRectF r = visual(l.texts[std::size_t(l.selectable[s])].rect, width());
        const qreal distance = pos.y() < r.top() ? r.top() - pos.y()
            : pos.y() > r.bottom()               ? pos.y() - r.bottom()
                                                 : 0;
        // Side by side (never in a body, but cheap to respect): the one under the pointer.
        if (distance == 0 && r.left() <= pos.x() && pos.x() <= r.right()) {
            best = int(s);
            break;
        }
        if (best < 0 || distance < bestDistance) {
            best = int(s);
            bestDistance = distance;
        }
    }
    if (best < 0 || (!nearest && bestDistance > 0))
        return {};
    const Laid::Text &t = l.texts[std::size_t(l.selectable[std::size_t(best)])];
    const QRectF r = visual(t.rect, width());
    const QPointF local = pos - r.topLeft();
    if (local.y() < 0)
        return {best, 0};
    if (local.y() > r.height())
        return {best, int(t.layout->text().size())};
    for (int i = 0; i < t.layout->lineCount(); ++i) {
        const QTextLine line = t.layout->lineAt(i);
        if (local.y() <= line.y() + line.height() || i == t.layout->lineCount() - 1)
            return {best, line.xToCursor(local.x())};
    }
    return {best, 0};
}

int BodyView::linkIndexAt(const QPointF &pos) const
{
    const Laid &l = laid();
    for (std::size_t i = 0; i < l.links.size(); ++i) {
        const Laid::Link &link = l.links[i];
        const QPointF origin = visual(l.texts[std::size_t(link.text)].rect, width()).topLeft();
        for (const QRectF &r : link.rects) {
            if (r.translated(origin).contains(pos))
                return int(i);
        }
    }
    return -1;
}

QUrl BodyView::linkAt(const QPoint &pos) const
{
    const int i = linkIndexAt(pos);
    return i < 0 ? QUrl() : laid().links[std::size_t(i)].url;
}

QList<QRect> BodyView::linkRects() const
{
    const Laid &l = laid();
    QList<QRect> rects;
    for (const Laid::Link &link : l.links) {
        const QPointF origin = visual(l.texts[std::size_t(link.text)].rect, width()).topLeft();
        rects.append(link.rects.isEmpty() ? QRect() : link.rects.first().translated(origin).toAlignedRect());
    }
    return rects;
}

QList<QRect> BodyView::textRects() const
{
    QList<QRect> rects;
    for (const Laid::Text &t : laid().texts)
        rects.append(visual(t.rect, width()).toAlignedRect());
    return rects;
}

QList<QRect> BodyView::quoteBarRects() const
{
    QList<QRect> rects;
    for (const Laid::Deco &d : laid().decos) {
        if (d.kind == Laid::Deco::Bar)
            rects.append(visual(d.rect, width()).toAlignedRect());
    }
    return rects;
}

void BodyView::activateLink(int index)
{
    const Laid &l = laid();
    if (index < 0 || index >= int(l.links.size()) || !m_opener)
        return;
    const QUrl url = l.links[std::size_t(index)].url;
    // The model only links open-able addresses; checked again here, where the address leaves.
    if (isOpenableBodyLink(url))
        m_opener(url);
}

QString BodyView::selectedText() const
{
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (from.text < 0 || from == to)
        return {};
    const Laid &l = laid();
    QStringList parts;
    for (int s = from.text; s <= to.text && s < int(l.selectable.size()); ++s) {
        const QString text = l.texts[std::size_t(l.selectable[std::size_t(s)])].layout->text();
        const int start = s == from.text ? from.pos : 0;
        const int end = s == to.text ? to.pos : int(text.size());
        const QString part = forCopy(text.mid(start, std::max(0, end - start)));
        if (s > from.text && l.texts[std::size_t(l.selectable[std::size_t(s)])].joined && !parts.isEmpty())
            parts.last() += part;
        else
            parts.append(part);
    }
    return parts.join(u'\n');
}

QString BodyView::plainText() const
{
    // Straight from the model, so it needs no layout.
    QStringList parts;
    std::vector<const Block *> todo;
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
        todo.push_back(&*it);
    while (!todo.empty()) {
        const Block *b = todo.back();
        todo.pop_back();
        switch (b->kind) {
        case Block::Kind::Text:
        case Block::Kind::Code: {
            const QString text = b->kind == Block::Kind::Text ? b->plainText() : b->code;
            if (b->joined && !parts.isEmpty())
                parts.last() += text;
            else
                parts.append(text);
            break;
        }
        case Block::Kind::Rule:
            break;
        case Block::Kind::Quote:
            for (auto it = b->children.rbegin(); it != b->children.rend(); ++it)
                todo.push_back(&*it);
            break;
        case Block::Kind::List:
            for (auto item = b->items.rbegin(); item != b->items.rend(); ++item)
                for (auto it = item->blocks.rbegin(); it != item->blocks.rend(); ++it)
                    todo.push_back(&*it);
            break;
        }
    }
    return parts.join(u'\n');
}

void BodyView::selectAll()
{
    const Laid &l = laid();
    if (l.selectable.empty())
        return;
    m_anchor = {0, 0};
    const int last = int(l.selectable.size()) - 1;
    m_cursor = {last, int(l.texts[std::size_t(l.selectable.back())].layout->text().size())};
    update();
}

void BodyView::clearSelection()
{
    m_anchor = m_cursor = {};
    update();
}

void BodyView::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void BodyView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressPos = event->position();
    m_pressedLink = linkIndexAt(event->position());
    const Spot spot = spotAt(event->position(), true);
    if (!(event->modifiers() & Qt::ShiftModifier) || m_anchor.text < 0)
        m_anchor = spot;
    m_cursor = spot;
    m_selecting = spot.text >= 0;
    update();
}

void BodyView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        if ((event->position() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_pressedLink = -1;
        m_cursor = spotAt(event->position(), true);
        update();
        return;
    }
    if (linkIndexAt(event->position()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else if (spotAt(event->position(), false).text >= 0)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

void BodyView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    const int pressed = m_pressedLink;
    m_pressedLink = -1;
    if (pressed >= 0 && linkIndexAt(event->position()) == pressed) {
        clearSelection();
        activateLink(pressed);
        return;
    }
    const QString text = selectedText();
    if (!text.isEmpty() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(text, QClipboard::Selection);
}

void BodyView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Spot spot = spotAt(event->position(), true);
    if (event->button() != Qt::LeftButton || spot.text < 0) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const Laid &l = laid();
    const QString text = l.texts[std::size_t(l.selectable[std::size_t(spot.text)])].layout->text();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(spot.pos);
    int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
        ? spot.pos
        : finder.toPreviousBoundary();
    finder.setPosition(spot.pos);
    int end = finder.toNextBoundary();
    m_anchor = {spot.text, std::max(0, start)};
    m_cursor = {spot.text, end < 0 ? int(text.size()) : end};
    m_selecting = false;
    update();
}

void BodyView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_focusLink >= 0) {
        activateLink(m_focusLink);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BodyView::focusInEvent(QFocusEvent *event)
{
    const int links = int(laid().links.size());
    if (links > 0 && event->reason() == Qt::TabFocusReason)
        m_focusLink = 0;
    else if (links > 0 && event->reason() == Qt::BacktabFocusReason)
        m_focusLink = links - 1;
    QWidget::focusInEvent(event);
    update();
    Q_EMIT focusedLinkChanged(focusedLink());
}

void BodyView::focusOutEvent(QFocusEvent *event)
{
    m_focusLink = -1;
    QWidget::focusOutEvent(event);
    update();
    Q_EMIT focusedLinkChanged(-1);
}

bool BodyView::focusNextPrevChild(bool next)
{
    // Tab walks through the links before leaving the body.
    const int links = int(laid().links.size());
    if (hasFocus() && m_focusLink >= 0) {
        const int to = m_focusLink + (next ? 1 : -1);
        if (to >= 0 && to < links) {
            m_focusLink = to;
            update();
            Q_EMIT focusedLinkChanged(to);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace tarnu
