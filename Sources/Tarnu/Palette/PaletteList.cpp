/*
 * Lays out and paints the palette's rows. setEntries stores the entries and state and calls
 * relayout, which flattens them into m_items: a header wherever an entry's group differs from the
 * previous entry's, then a row, each with a rectangle in left-to-right coordinates. visual()
 * mirrors those rectangles for right to left whenever they are painted, hit-tested or reported to
 * screen readers. relayout also chooses among the skeleton rows, the empty text and the loading
 * bar, and fixes the widget's height to its content. A change of selection starts m_fade, which
 * paintEvent uses to fade the highlight from the old row to the new one; pointer events become
 * hover and click callbacks by entry index, and the accessible items follow m_items one for one.
 */
#include "Tarnu/Palette/PaletteList.h"

#include "Tarnu/Base/Shortcuts.h"
#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/SpaceGlyph.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "TarnuCore/TextBudget.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tarnu {

namespace {

// The first header gets a smaller top margin than later ones; headerHeight and paintHeader both
// use these, so the text box and the item's rectangle agree.
constexpr qreal kHeaderFirstTop = 4;
constexpr qreal kHeaderTop = 12;
constexpr qreal kHeaderBottom = 3;
constexpr qreal kHeaderInset = 10;
constexpr qreal kBarWidth = 180;
constexpr qreal kBarHeight = 10;
constexpr qreal kBarInsetX = 12;
constexpr qreal kBarInsetY = 10;
constexpr qreal kEmptyInsetY = 28;
constexpr qreal kSymbolSize = 13;
constexpr qreal kReturnSize = 10;
constexpr qreal kMinSpacer = 8;

bool arabicNow()
{
    return Kit::arabic();
}

} // namespace

PaletteList::PaletteList(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    // Drawn over the card: no background of its own.
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // All three state widgets start hidden; relayout shows at most one of them each pass.
    m_skeletonRows = new SkeletonRows({.count = 3}, this);
    m_skeletonRows->hide();
    m_empty = new Txt(QString(), Style::mutedBody, this);
    m_empty->setAlignment(Qt::AlignHCenter);
    m_empty->hide();
    m_bar = new Skeleton({.width = kBarWidth, .height = kBarHeight, .radius = 5}, this);
    m_bar->hide();

    // Each step of the fade repaints the whole widget so the highlight animates.
    m_fade.setOnStep([this] { update(); });
    // Layout depends on fonts and language, so any change reported through Kit::follow lays
    // everything out again.
    Kit::follow(this, [this] { relayout(); });
}

QString PaletteList::headerText(const QString &group, bool arabic)
{
    return arabic ? group : group.toUpper();
}

void PaletteList::setEntries(QList<PaletteEntry> entries, const State &state)
{
    m_entries = std::move(entries);
    m_state = state;
    relayout();
}

void PaletteList::setSelected(int index)
{
    // Setting the same index again returns early, so the fade does not restart and the previous
    // row is not forgotten.
    if (index == m_selected)
        return;
    // m_previous keeps the row the highlight leaves; paintEvent fades it out as the new row fades
    // in.
    m_previous = m_selected;
    m_selected = index;
    // The highlight fades from the old row to the new one.
    m_fade.start(0, 1, Tokens::Duration::instant, Ease::Out);
    update();
    // Screen readers hear of the change only when the new index has a row; an index outside the
    // list notifies nothing.
    if (const int item = accessibleItemOfEntry(index); item >= 0)
        Accessible::notifyItem(this, item, QAccessible::Selection);
}

int PaletteList::accessibleItemOfEntry(int index) const
{
    // Searches m_items, where headers sit between rows, so the item index is generally larger than
    // the entry index.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].kind == Item::Kind::Row && m_items[i].index == index)
            return i;
    return -1;
}

Accessible::Item PaletteList::accessibleItem(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const Item &item = m_items[index];
    const PaletteEntry &entry = m_entries[item.index];
    Accessible::Item out;
    out.rect = visual(item.rect).toAlignedRect();
    // A header carries the index of the first entry of its group and is announced by that entry's
    // group name.
    if (item.kind == Item::Kind::Header) {
        out.role = QAccessible::Heading;
        out.name = entry.group;
        return out;
    }
    out.role = QAccessible::ListItem;
    out.name = entry.title;
    out.description = entry.detail.value_or(QString());
    out.shortcut = entry.shortcut.value_or(QString());
    out.state.selectable = true;
    out.state.selected = item.index == m_selected;
    out.state.active = out.state.selected;
    out.pressable = true;
    return out;
}

void PaletteList::pressAccessibleItem(int index)
{
    // Only rows can be pressed, and nothing happens until a click handler is set.
    if (index >= 0 && index < m_items.size() && m_items[index].kind == Item::Kind::Row && m_onClick)
        m_onClick(m_items[index].index);
}

qreal PaletteList::headerHeight(bool first) const
{
    // With an overline 14 high, the first header is 4 + 14 + 3 = 21 and each later one 12 + 14 + 3
    // = 29.
    return (first ? kHeaderFirstTop : kHeaderTop) + tarnu::metrics(Style::overline, arabicNow()).height()
        + kHeaderBottom;
}

void PaletteList::relayout()
{
    m_items.clear();
    const qreal inner = std::max<qreal>(0, width() - 2 * kPadding);
    qreal y = kPadding;
    bool firstChild = true;
    // place puts kSpacing between consecutive pieces but none before the first. With kPadding 6, a
    // first header of 21 spans 6 to 27, the next row starts at 28 and, at 34 high, ends at 62; the
    // next piece starts at 63.
    const auto place = [&](qreal height) {
        if (!firstChild)
            y += kSpacing;
        firstChild = false;
        const qreal top = y;
        y += height;
        return top;
    };

    m_skeletonRows->hide();
    m_empty->hide();
    m_bar->hide();

    // With no entries, skeleton rows show while loading, otherwise the empty text with 28 above
    // and below it.
    if (m_entries.isEmpty()) {
        if (m_state.loading) {
            const int h = m_skeletonRows->sizeHint().height();
            const qreal top = place(h);
            m_skeletonRows->setGeometry(QRectF(kPadding, top, inner, h).toRect());
            m_skeletonRows->show();
        } else {
            m_empty->setText(m_state.emptyText);
            const int h = m_empty->heightForWidth(int(inner));
            const qreal top = place(h + 2 * kEmptyInsetY);
            m_empty->setGeometry(QRectF(kPadding, top + kEmptyInsetY, inner, h).toRect());
            m_empty->show();
        }
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const PaletteEntry &entry = m_entries.at(i);
        // Headers are compared only with the previous entry, so a group split by another gets a
        // second header.
        if (i == 0 || m_entries.at(i - 1).group != entry.group) {
            const qreal h = headerHeight(i == 0);
            m_items.append({Item::Kind::Header, i, QRectF(kPadding, place(h), inner, h)});
        }
        // Any detail, even an empty one, makes the row 44 high.
        const qreal h = entry.detail ? kDetailRowHeight : kRowHeight;
        m_items.append({Item::Kind::Row, i, QRectF(kPadding, place(h), inner, h)});
    }
    // With entries and a search still loading, a bar follows the rows; it is a child widget, so
    // its geometry is mirrored here rather than at paint time.
    if (!m_entries.isEmpty() && m_state.loading) {
        const qreal h = kBarHeight + 2 * kBarInsetY;
        const qreal top = place(h);
        const QRectF bar(kPadding + kBarInsetX, top + kBarInsetY, kBarWidth, kBarHeight);
        m_bar->setGeometry(visual(bar).toRect());
        m_bar->show();
    }
    // The content height is the last piece's bottom plus kPadding.
    m_contentHeight = y + kPadding;
    const int wanted = int(std::ceil(m_contentHeight));
    // setFixedHeight only when the height differs; the resize it causes runs relayout again, which
    // then finds the height matching and stops.
    if (height() != wanted) {
        setFixedHeight(wanted);
        updateGeometry();
    }
    update();
}

QRectF PaletteList::visual(const QRectF &r) const
{
    return Paint::mirrored(r, width(), isRightToLeft());
}

QRectF PaletteList::rowRect(int index) const
{
    for (const Item &item : m_items) {
        if (item.kind == Item::Kind::Row && item.index == index)
            return visual(item.rect);
    }
    return {};
}

std::optional<QRectF> PaletteList::headerRect(int index) const
{
    for (const Item &item : m_items) {
        if (item.kind == Item::Kind::Header && item.index == index)
            return visual(item.rect);
    }
    return std::nullopt;
}

// Takes a point in widget coordinates, so it tests against the mirrored rectangles.
std::optional<int> PaletteList::rowAt(QPointF point) const
{
    for (const Item &item : m_items) {
        if (item.kind == Item::Kind::Row && visual(item.rect).contains(point))
            return item.index;
    }
    return std::nullopt;
}

// Only the height matters; the width comes from the surrounding layout.
QSize PaletteList::sizeHint() const
{
    return {0, int(std::ceil(m_contentHeight))};
}

void PaletteList::resizeEvent(QResizeEvent *)
{
    relayout();
}

void PaletteList::changeEvent(QEvent *e)
{
    // Mirrored geometry, such as the loading bar's, depends on direction, so a direction change
    // lays out again.
    if (e->type() == QEvent::LayoutDirectionChange)
        relayout();
    QWidget::changeEvent(e);
}

void PaletteList::mouseMoveEvent(QMouseEvent *e)
{
    // Rows that move under a still pointer (the list changed, or it scrolled) send moves too;
    // only a pointer that has really moved picks a row.
    const QPointF global = e->globalPosition();
    // The first move after construction always counts, since no earlier position is known.
    const bool moved = !m_lastPointer || *m_lastPointer != global;
    m_lastPointer = global;
    if (!moved)
        return;
    if (const auto index = rowAt(e->position()); index && m_onHover)
        m_onHover(*index);
}

void PaletteList::mousePressEvent(QMouseEvent *e)
{
    // Only a left press on a row is remembered; other presses clear any earlier one.
    m_pressed = e->button() == Qt::LeftButton ? rowAt(e->position()) : std::nullopt;
    e->accept();
}

void PaletteList::mouseReleaseEvent(QMouseEvent *e)
{
    // The press is cleared before anything else, and a release counts only when it lands on the
    // same row as the press.
    const std::optional<int> pressed = std::exchange(m_pressed, std::nullopt);
    if (e->button() != Qt::LeftButton || !pressed || rowAt(e->position()) != pressed)
        return;
    // Running closes the palette: nothing here may be touched afterwards.
    if (const auto click = m_onClick)
        click(*pressed);
}

void PaletteList::paintEvent(QPaintEvent *e)
{
    //  OVERLINE HEADER (inkFaint)
    //  ╭──────────────────────────────────────────────╮  selection overlay, radius 8, when active
    //  │ [◇] Title (Bold when active)    ⌘N  ↵         │  34, or 44 with a detail
    //  │     detail (inkMuted)                        │
    //  ╰──────────────────────────────────────────────╯
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dirty = e->rect();
    const qreal fade = m_fade.value();
    for (const Item &item : m_items) {
        const QRectF rect = visual(item.rect);
        // Items outside the dirty region are skipped.
        if (!rect.intersects(dirty))
            continue;
        if (item.kind == Item::Kind::Header) {
            paintHeader(p, item.index, rect);
            continue;
        }
        const bool active = item.index == m_selected;
        // The new row takes the fade's value and the old row its complement, so at 0.4 the new
        // row's highlight is at 0.4 opacity and the old one's at 0.6; every other row has none.
        qreal highlight = 0;
        if (active)
            highlight = fade;
        else if (item.index == m_previous)
            highlight = 1 - fade;
        paintRow(p, item.index, rect, active, highlight);
    }
}

void PaletteList::paintHeader(QPainter &p, int index, const QRectF &rect) const
{
    const bool arabic = arabicNow();
    const TypeStyle style = typeStyle(Style::overline, arabic);
    // The same top inset as headerHeight, so the text sits in the band that relayout reserved.
    const qreal top = index == 0 ? kHeaderFirstTop : kHeaderTop;
    const QRectF text = rect.adjusted(kHeaderInset, top, -kHeaderInset, -kHeaderBottom);
    p.setFont(style.font);
    p.setPen(Kit::color(&ColorScheme::inkFaint));
    const QString shown = headerText(m_entries.at(index).group, arabic);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        tarnu::metrics(Style::overline, arabic).elidedText(shown, Qt::ElideRight, text.width()));
}

void PaletteList::paintRow(QPainter &p, int index, const QRectF &rect, bool active, qreal highlight) const
{
    const PaletteEntry &entry = m_entries.at(index);
    const bool rtl = isRightToLeft();
    // The highlight's opacity is the fade value, so a row with none draws no background.
    if (highlight > 0)
        Paint::fillContinuous(p, rect, kRowRadius, Paint::withOpacity(Kit::colors().selection(), highlight));

    // Lay the row out left to right inside `rect`, then mirror each piece for Arabic.
    const auto place = [&](const QRectF &r) {
        // Moves the piece into row-local coordinates, mirrors it within the row's width, then
        // moves it back, so each piece's position is mirrored within the row rather than across
        // the widget.
        return Paint::mirrored(r.translated(-rect.x(), 0), rect.width(), rtl).translated(rect.x(), 0);
    };
    const qreal midY = rect.center().y();
    qreal x = rect.x() + kRowPadding;

    const QRectF iconBox(x, rect.y(), kIconBox, rect.height());
    // A space's glyph takes the place of the symbol; rows with neither symbol nor glyph fall back
    // to the "circle" symbol.
    if (entry.glyph) {
        // The space's letter mark, as the sidebar draws it.
        const QRectF square(
            iconBox.center().x() - kGlyphSize / 2.0, midY - kGlyphSize / 2.0, kGlyphSize, kGlyphSize);
        SpaceGlyph::paint(p, place(square).topLeft(), *entry.glyph, active, kGlyphSize);
    } else {
        Symbols::paint(p, place(iconBox), entry.symbol.value_or(QStringLiteral("circle")), kSymbolSize,
            Kit::color(active ? &ColorScheme::interactiveAccent : &ColorScheme::inkMuted),
            Symbols::Weight::Medium, rtl);
    }
    x += kIconBox + kIconSpacing;

    // The trailing pieces, from the end inwards.
    qreal end = rect.right() - kRowPadding;
    // Trailing pieces are placed from the row's end inwards: the return symbol only on the active
    // row, then the shortcut, each followed by kIconSpacing.
    if (active) {
        const qreal side = Symbols::boxSide(kReturnSize);
        Symbols::paint(p, place(QRectF(end - side, midY - side / 2, side, side)), QStringLiteral("return"),
            kReturnSize, Kit::color(&ColorScheme::inkFaint), Symbols::Weight::Semibold, rtl);
        end -= side + kIconSpacing;
    }
    if (entry.shortcut) {
        const QString keys = Shortcuts::hint(*entry.shortcut);
        const qreal w = std::ceil(tarnu::metrics(Style::keyHint).horizontalAdvance(keys));
        p.setFont(tarnu::font(Style::keyHint));
        p.setPen(Kit::color(Style::keyHint.ink));
        // Key hints read left to right in every language.
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(place(QRectF(end - w, rect.y(), w, rect.height())), Qt::AlignCenter, keys);
        p.setLayoutDirection(layoutDirection());
        end -= w + kIconSpacing;
    }
    // This adds back 2, turning the last gap of 10 into 8; with no trailing piece the text ends 10
    // - 2 = 8 short of the row's edge.
    end -= kMinSpacer - kIconSpacing;

    // Clamped at zero, so a row too narrow for its trailing pieces draws the title elided to
    // nothing.
    const qreal textWidth = std::max<qreal>(0, end - x);
    const TextStyle &titleStyle = active ? Style::paletteTitleChosen : Style::paletteTitle;
    const QFontMetricsF titleMetrics = tarnu::metrics(titleStyle);
    // An empty detail draws no second line: the title is centred alone in the 44-high row.
    const bool hasDetail = entry.detail && !entry.detail->isEmpty();
    const QFontMetricsF detailMetrics = tarnu::metrics(Style::paletteDetail);
    const qreal stack = titleMetrics.height() + (hasDetail ? detailMetrics.height() : 0);
    // Title and detail are stacked as one block centred on the row's middle.
    qreal y = midY - stack / 2;
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    const QRectF titleBox = place(QRectF(x, y, textWidth, titleMetrics.height()));
    // Text people wrote is drawn in its own direction by UserTexts; interface text is elided to
    // textWidth in the widget's direction.
    if (entry.userTitle) {
        UserTexts::paintLine(p, titleBox, entry.title, titleStyle, rtl);
    } else {
        p.setFont(tarnu::font(titleStyle));
        p.setPen(Kit::color(titleStyle.ink));
        p.drawText(titleBox, align,
            titleMetrics.elidedText(TextBudget::line(entry.title), Qt::ElideRight, textWidth));
    }
    y += titleMetrics.height();
    // The detail sits directly under the title, elided to the same width.
    if (hasDetail) {
        p.setFont(tarnu::font(Style::paletteDetail));
        p.setPen(Kit::color(Style::paletteDetail.ink));
        p.drawText(place(QRectF(x, y, textWidth, detailMetrics.height())), align,
            detailMetrics.elidedText(TextBudget::line(*entry.detail), Qt::ElideRight, textWidth));
    }
}

} // namespace tarnu
