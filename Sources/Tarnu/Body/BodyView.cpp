#include "Tarnu/Body/BodyView.h"

#include "Platform/MemoryTrim.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Body/BodyAccessible.h"
#include "Tarnu/Body/BodyLayouter.h"
#include "Tarnu/Body/BodyLinks.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Live/Prefs.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "TarnuCore/TextBudget.h"

namespace tarnu {

using Body::Block;
using Body::Run;
using namespace BodySizes;

namespace {

// What is laid out in one go, in the units of Body::costOf (a few milliseconds' work); the rest
// of a longer body follows a slice at a time from the event loop.
constexpr qsizetype kSliceUnits = 6000;
// The first slice, laid out as the view is first shown, holds the top of a window's worth, all
// within one frame with the rest of the screen; the next slice fills the window a turn later.
constexpr qsizetype kFirstSliceUnits = 1500;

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

// A body goes with its idea: what the two held returns to the system once the close is done.
BodyView::~BodyView()
{
    MemoryTrim::soon();
}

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
    BodyLayouter layouter(l, arabic(), layoutDirection() == Qt::RightToLeft);
    TextBudget::meter().newPass();
    qsizetype spent = 0;
    const qsizetype budget = l.next == 0 ? kFirstSliceUnits : kSliceUnits;
    while (l.next < m_blocks.size() && (spent == 0 || spent + m_costs[l.next] <= budget)) {
        const Block &b = m_blocks[l.next];
        if (l.next > 0)
            l.height += layouter.gap(b, kBlockSpacing);
        l.height += layouter.place(b, l.width, l.height);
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

} // namespace tarnu
