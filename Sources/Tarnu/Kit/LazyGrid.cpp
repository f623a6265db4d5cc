#include "Tarnu/Kit/LazyGrid.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Motion/Motion.h"

#include "Tarnu/Paint/Direction.h"

#include <QAccessibleWidget>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tarnu {

// A card arriving in the grid: it fades in while it grows from a little under its size,
// anchored at its top edge. The effect goes once the card is fully there, since drawing through
// it costs an offscreen pass.
class LazyGrid::ArrivalEffect final : public QGraphicsEffect {
public:
    explicit ArrivalEffect(QWidget *row)
        : QGraphicsEffect(row)
        , m_from(Motion::reduceMotion() ? 1.0 : kArrivalScale)
    {
        m_progress.setTolerance(0.005);
        m_progress.setOnStep([this] { update(); });
        m_progress.setOnFinished([this] {
            QTimer::singleShot(0, this, [this] {
                if (auto *w = qobject_cast<QWidget *>(parent()); w && w->graphicsEffect() == this)
                    w->setGraphicsEffect(nullptr);
            });
        });
        m_progress.animate(1);
    }

    Arrival now() const
    {
        const double t = m_progress.value();
        return {std::clamp(t, 0.0, 1.0), m_from + (1.0 - m_from) * t};
    }

protected:
    void draw(QPainter *painter) override
    {
        const Arrival a = now();
        if (a.opacity >= 1 && a.scale == 1) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        const QPointF anchor(box.center().x(), box.top());
        painter->save();
        painter->setOpacity(painter->opacity() * a.opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(anchor);
        painter->scale(a.scale, a.scale);
        painter->translate(-anchor);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    double m_from;
    Spring m_progress {0};
};

namespace {

// The widgets Tab stops at in `card`, the card itself first, then those inside it in the order
// they were made (the order they are laid out in).
QList<QWidget *> tabStops(QWidget *card)
{
    QList<QWidget *> out;
    if (card->focusPolicy() & Qt::TabFocus)
        out << card;
    for (QWidget *w : card->findChildren<QWidget *>()) {
        if (w->focusPolicy() & Qt::TabFocus)
            out << w;
    }
    return out;
}

} // namespace

// A card not made yet, as readers get it: its name, role and place. Acting on it (or moving
// the keyboard into it) makes the card, shows it and gives it the keyboard; from then on readers
// get the card itself.
class LightCard final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LightCard(LazyGrid *grid, QString key)
        : m_grid(grid)
        , m_key(std::move(key))
    {
    }
    bool isValid() const override { return m_grid && m_grid->m_byKey.count(m_key); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !m_grid || !m_grid->m_describe)
            return {};
        return m_grid->m_describe(m_key);
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!m_grid)
            return {};
        const QRect r = m_grid->placeOf(m_key).translated(0, -m_grid->offset());
        return QRect(m_grid->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return m_grid ? m_grid->m_lightRole : QAccessible::Grouping; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.offscreen = true;
        s.invisible = !m_grid || !m_grid->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    QString localizedActionDescription(const QString &) const override { return {}; }
    void doAction(const QString &) override
    {
        if (!m_grid || !m_grid->ensureVisible(m_key))
            return;
        QWidget *card = m_grid->card(m_key);
        const QList<QWidget *> stops = card ? tabStops(card) : QList<QWidget *>();
        if (!stops.isEmpty())
            stops.first()->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    const QString &key() const { return m_key; }

private:
    QPointer<LazyGrid> m_grid;
    QString m_key;
};

// What screen readers see of the cards: every card of the list in its order, a card not made yet
// as a light item, so a reader listing the column makes none.
class GridInterface final : public QAccessibleWidget {
public:
    explicit GridInterface(LazyGrid *grid)
        : QAccessibleWidget(grid, QAccessible::Client)
    {
    }
    int childCount() const override { return int(grid()->keys().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QStringList &keys = grid()->keys();
        if (index < 0 || index >= keys.size())
            return nullptr;
        const QString &key = keys.at(index);
        if (QWidget *card = grid()->card(key))
            return QAccessible::queryAccessibleInterface(card);
        QAccessible::Id &id = grid()->m_light[key];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new LightCard(grid(), key));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (auto *w = qobject_cast<QWidget *>(child->object()))
            return grid()->indexOfCard(w);
        auto *light = dynamic_cast<const LightCard *>(child);
        return light ? grid()->indexOfKey(light->key()) : -1;
    }

private:
    LazyGrid *grid() const { return static_cast<LazyGrid *>(widget()); }
};

namespace {

QAccessibleInterface *gridInterface(const QString &, QObject *object)
{
    if (auto *grid = qobject_cast<LazyGrid *>(object))
        return new GridInterface(grid);
    return nullptr;
}

} // namespace

struct LazyGrid::Slot {
    QString key;
    QPointer<QWidget> row; // null while the card is not made
    int height = -1; // its line's height at the width last placed at; -1 before the first placing
    int column = 0; // its column in its line
    std::vector<std::pair<int, int>> heights; // (cell width, own height) answers kept, oldest first
    bool dirty = false; // the card's layout changed since it was measured
    qsizetype stops = -1; // the Tab stops in its card when it was last measured
    bool placed = false;
    int top = 0; // where the card belongs
    // Where it is drawn, gliding to `top`; made with its first card (thousands of slots are
    // never made, and need none).
    std::unique_ptr<Spring> place;
    QPointer<ArrivalEffect> arriving;
    int measures = 0;
    bool counted = false; // its card's height is in the estimate's mean at the width placed at
    quint64 listed = 0; // the last setKeys that listed it
};

namespace {

constexpr size_t kKeptWidths = 3;

// A card's height at `width`, bounded as a layout would bound it.
int measure(QWidget *w, int width)
{
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    return std::clamp(h, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight()));
}

} // namespace

LazyGrid::LazyGrid(QWidget *parent)
    : QWidget(parent)
{
    static const bool readable = [] {
        QAccessible::installFactory(gridInterface);
        return true;
    }();
    Q_UNUSED(readable);
    Accessible::leaveToOwnFactory(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

LazyGrid::~LazyGrid()
{
    for (auto &[key, slot] : m_byKey) {
        if (slot->row)
            slot->row->removeEventFilter(this);
    }
    for (const QAccessible::Id id : std::as_const(m_light))
        QAccessible::deleteAccessibleInterface(id);
}

void LazyGrid::setMaker(Make make, Holds holds)
{
    m_make = std::move(make);
    m_holds = std::move(holds);
}

void LazyGrid::setDescriber(Describe describe, QAccessible::Role role)
{
    m_describe = std::move(describe);
    m_lightRole = role;
}

void LazyGrid::setWindowed(bool windowed)
{
    m_windowed = windowed;
}

void LazyGrid::setWindow(const QRect &geometry, int offset)
{
    const bool moved = offset != m_offset || geometry != this->geometry();
    if (!moved)
        return;
    m_offset = offset;
    if (m_inRelayout) {
        // Within a relayout (the owner sizing its range): the cards follow once it is done.
        m_offsetMoved = true;
        setGeometry(geometry);
        return;
    }
    // One relayout for the new geometry and offset together, not one for each.
    m_inRelayout = true;
    setGeometry(geometry);
    m_inRelayout = false;
    relayout(false, true);
}

QRect LazyGrid::placeOf(const QString &key) const
{
    const auto it = m_byKey.find(key);
    if (it == m_byKey.end() || m_width <= 0)
        return {};
    const Slot &slot = *it->second;
    const qreal cell = std::max<qreal>(0, (m_width - kSpacing * (m_columns - 1)) / qreal(m_columns));
    const int left = int(std::round(slot.column * (cell + kSpacing)));
    const QRect r(left, slot.top, int(std::round(slot.column * (cell + kSpacing) + cell)) - left,
        std::max(slot.height, 0));
    return Paint::mirrored(QRectF(r), m_width, isRightToLeft()).toRect();
}

bool LazyGrid::ensureVisible(const QString &key)
{
    if (!m_byKey.count(key))
        return false;
    // The card stays while the view travels to it, however far it was.
    const QString showingBefore = std::exchange(m_showing, key);
    makeCard(key);
    relayout(false);
    follow();
    if (!m_scroller) {
        m_showing = showingBefore;
        return true;
    }
    QWidget *viewport = m_scroller->viewport();
    QScrollBar *bar = m_scroller->verticalScrollBar();
    // The cards made around it where the view arrives may be taller or shorter than estimated,
    // which moves it: the view follows it until it stays.
    for (int pass = 0; pass < 8; ++pass) {
        // Where the card stands in the view now, and how far the view must go to show all of it.
        const QRect place = placeOf(key);
        const int top = mapTo(viewport, QPoint(0, place.top() - m_offset)).y();
        const int bottom = top + place.height();
        int by = 0;
        if (top < 0 || place.height() > viewport->height())
            by = top;
        else if (bottom > viewport->height())
            by = bottom - viewport->height();
        if (by == 0)
            break;
        const int before = bar->value();
        bar->setValue(before + by);
        if (bar->value() == before)
            break;
    }
    m_showing = showingBefore;
    return true;
}

QString LazyGrid::keyOf(const QWidget *inside) const
{
    for (const QWidget *w = inside; w; w = w->parentWidget()) {
        if (w->parentWidget() == this) {
            const Slot *slot = m_byCard.value(const_cast<QWidget *>(w));
            return slot ? slot->key : QString();
        }
    }
    return {};
}

void LazyGrid::setKeys(const QStringList &keys, bool animated)
{
    // The Tab chain and the children's order are redone only when the made cards' order changed.
    const QList<QWidget *> madeBefore = m_ordered ? rows() : QList<QWidget *>();
    // One lookup a key: its slot is found or made, and marked as listed in this update.
    ++m_update;
    m_keys.clear();
    m_slots.clear();
    m_keys.reserve(keys.size());
    m_slots.reserve(keys.size());
    m_byKey.reserve(keys.size());
    for (const QString &key : keys) {
        std::unique_ptr<Slot> &slot = m_byKey[key];
        if (!slot) {
            slot = std::make_unique<Slot>();
            slot->key = key;
        } else if (slot->listed == m_update) {
            continue; // a key repeated later keeps its first place
        }
        slot->listed = m_update;
        m_keys.append(key);
        m_slots.append(slot.get());
    }
    for (auto it = m_byKey.begin(); it != m_byKey.end();) {
        if (it->second->listed == m_update) {
            ++it;
            continue;
        }
        release(*it->second);
        if (const QAccessible::Id id = m_light.take(it->first))
            QAccessible::deleteAccessibleInterface(id);
        it = m_byKey.erase(it);
    }
    if (m_ordered && rows() != madeBefore)
        m_ordered = false;
    relayout(animated && isVisible());
}

LazyGrid::Records LazyGrid::keyed(const QList<JSON> &records)
{
    Records out;
    out.keys.reserve(records.size());
    out.byKey.reserve(records.size());
    for (const JSON &record : records) {
        // One lookup a record: a key already there keeps its first record.
        const qsizetype before = out.byKey.size();
        QString key = record.id();
        JSON &kept = out.byKey[key];
        if (out.byKey.size() == before)
            continue;
        kept = record;
        out.keys << std::move(key);
    }
    return out;
}

void LazyGrid::refreshMade(
    const QHash<QString, JSON> &records, const std::function<void(QWidget *, const JSON &)> &refresh) const
{
    for (const Slot *slot : m_slots) {
        if (!slot->row)
            continue;
        const auto it = records.constFind(slot->key);
        if (it != records.cend())
            refresh(slot->row, *it);
    }
}

QList<QWidget *> LazyGrid::rows() const
{
    QList<QWidget *> out;
    for (const Slot *slot : m_slots) {
        if (slot->row)
            out << slot->row;
    }
    return out;
}

QWidget *LazyGrid::card(const QString &key) const
{
    const auto it = m_byKey.find(key);
    return it == m_byKey.end() ? nullptr : it->second->row.data();
}

QWidget *LazyGrid::makeCard(const QString &key, bool orderNow)
{
    const auto it = m_byKey.find(key);
    if (it == m_byKey.end())
        return nullptr;
    if (!it->second->row && make(*it->second)) {
        // A reader walking the list makes card after card: they are put in order on the next
        // turn, once for all of them.
        m_orderLater = !orderNow;
        relayout(false);
        m_orderLater = false;
        if (!m_ordered)
            requestLayout();
    }
    return it->second->row;
}

int LazyGrid::indexOfCard(QWidget *card) const
{
    const Slot *slot = m_byCard.value(card);
    return slot ? int(m_slots.indexOf(slot)) : -1;
}

int LazyGrid::indexOfKey(const QString &key) const
{
    const auto it = m_byKey.find(key);
    return it == m_byKey.end() ? -1 : int(m_slots.indexOf(it->second.get()));
}

LazyGrid::Slot *LazyGrid::make(Slot &slot)
{
    if (!m_make)
        return nullptr;
    QWidget *row = m_make(slot.key);
    if (!row)
        return nullptr;
    if (row->parentWidget() != this)
        row->setParent(this);
    if (!slot.place) {
        // Its glide moves the card.
        slot.place = std::make_unique<Spring>(slot.top);
        slot.place->setTolerance(0.1);
        Slot *s = &slot;
        slot.place->setOnStep([this, s] { applyGeometry(*s); });
        slot.place->setOnFinished([this, s] { applyGeometry(*s); });
    }
    slot.row = row;
    slot.dirty = true; // a new card: what was kept was another card's height
    slot.placed = false;
    m_byCard.insert(row, &slot);
    row->installEventFilter(this);
    m_ordered = false;
    return &slot;
}

void LazyGrid::release(Slot &slot)
{
    QWidget *row = slot.row;
    if (!row)
        return;
    m_byCard.remove(row);
    row->removeEventFilter(this);
    slot.row = nullptr;
    slot.arriving = nullptr;
    slot.place->jump(slot.top);
    // Later, so a card may go from inside one of its own handlers.
    row->hide();
    row->deleteLater();
}

bool LazyGrid::keeps(const Slot &slot) const
{
    QWidget *row = slot.row;
    if (!row)
        return false;
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == row || row->isAncestorOf(focus)))
        return true;
    if (row->underMouse() || slot.arriving || slot.place->running() || slot.key == m_showing)
        return true;
    return m_holds && m_holds(row);
}

int LazyGrid::measureCount(QWidget *row) const
{
    const Slot *slot = m_byCard.value(row);
    return slot ? slot->measures : 0;
}

int LazyGrid::targetTop(QWidget *row) const
{
    const Slot *slot = m_byCard.value(row);
    return slot ? slot->top : -1;
}

std::optional<LazyGrid::Arrival> LazyGrid::arrival(QWidget *row) const
{
    const Slot *slot = m_byCard.value(row);
    if (!slot || !slot->arriving)
        return std::nullopt;
    return slot->arriving->now();
}

int LazyGrid::columnCount(int) const
{
    return 1;
}

int LazyGrid::outset(const QWidget *) const
{
    return 0;
}

int LazyGrid::cellWidth(int width, int columns)
{
    return std::max(0, int((width - kSpacing * (columns - 1)) / qreal(columns)));
}

int LazyGrid::heightAt(Slot &slot, int cell) const
{
    if (slot.dirty) {
        slot.dirty = false;
        slot.heights.clear();
        // A card that gained or lost a Tab stop (a reply field made) is put in order again.
        const qsizetype stops = tabStops(slot.row).size();
        if (stops != slot.stops) {
            slot.stops = stops;
            m_ordered = false;
        }
    }
    for (const auto &[w, h] : slot.heights) {
        if (w == cell)
            return h;
    }
    const int out = outset(slot.row);
    const int h = measure(slot.row, cell + 2 * out) - 2 * out;
    ++slot.measures;
    // Layouts ask at a few widths while they settle: the last few answers are kept.
    if (slot.heights.size() >= kKeptWidths)
        slot.heights.erase(slot.heights.begin());
    slot.heights.emplace_back(cell, h);
    return h;
}

int LazyGrid::heightOf(const Slot &slot, int cell) const
{
    if (slot.row)
        return heightAt(const_cast<Slot &>(slot), cell);
    if (!slot.dirty) {
        for (const auto &[w, h] : slot.heights) {
            if (w == cell)
                return h;
        }
    }
    return m_estimate;
}

int LazyGrid::lineHeight(qsizetype start, int columns, int cell) const
{
    int h = 0;
    const qsizetype end = std::min<qsizetype>(start + columns, m_slots.size());
    for (qsizetype i = start; i < end; ++i)
        h = std::max(h, heightOf(*m_slots[i], cell));
    return h;
}

int LazyGrid::heightForWidth(int width) const
{
    // Before any layout asked, the grid has no width worth laying out at (a widget starts
    // 100 wide); from now on it follows the width it is given.
    m_asked = true;
    // Layouts also ask at widths the grid can never have; its height at those is its height at
    // the nearest width it can have, so a grid of fixed width measures at one width only.
    width = std::clamp(width, minimumWidth(), std::max(minimumWidth(), maximumWidth()));
    const int columns = std::max(1, columnCount(width));
    const int cell = cellWidth(width, columns);
    int sum = 0, lines = 0;
    for (qsizetype start = 0; start < m_slots.size(); start += columns, ++lines)
        sum += lineHeight(start, columns, cell);
    return lines == 0 ? 0 : sum + kSpacing * (lines - 1);
}

QSize LazyGrid::sizeHint() const
{
    if (!m_asked)
        return QSize(0, 0);
    return QSize(width(), heightForWidth(width()));
}

QSize LazyGrid::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void LazyGrid::relayout(bool animated, bool letGo)
{
    if (m_inRelayout)
        return;
    const int w = width();
    if (w <= 0)
        return;
    m_inRelayout = true;
    follow();
    const int columns = std::max(1, columnCount(w));
    bool changed = w != m_width || columns != m_columns;
    m_width = w;
    m_columns = columns;
    const int cell = cellWidth(w, columns);

    // What can be seen, and the cards to make: those within a screen of it. Cards further than
    // three screens away may go.
    const QRect seen = isVisible() ? visiblePart() : QRect();
    const int screen = seen.isEmpty() ? 0 : seen.height();
    const int nearTop = seen.top() - screen, nearBottom = seen.bottom() + screen;
    const int keepTop = seen.top() - 3 * screen, keepBottom = seen.bottom() + 3 * screen;

    // The first slot reaching into the view anchors it: if what is above it changes height, the
    // view shifts by as much. A windowed grid's view at the end of its range is anchored by the
    // last card instead, so it stays at the end.
    const QScrollBar *bar = m_scroller ? m_scroller->verticalScrollBar() : nullptr;
    const bool atEnd = m_windowed && bar && bar->maximum() > 0 && bar->value() == bar->maximum();
    const int viewBefore = bar ? bar->value() : 0;
    const Slot *anchor = nullptr;
    int anchorTop = 0;
    if (atEnd && !m_slots.isEmpty() && m_slots.last()->placed) {
        anchor = m_slots.last();
        anchorTop = anchor->top;
    } else if (!seen.isEmpty()) {
        for (const Slot *slot : std::as_const(m_slots)) {
            if (slot->placed && slot->top + std::max(slot->height, 0) > seen.top()) {
                anchor = slot;
                anchorTop = slot->top;
                break;
            }
        }
    }

    // The first and the last card are always made: the keyboard comes into the cards through
    // them, with Tab from above and Shift+Tab from below. Cards in view are made at once; of
    // those near it, a few a turn, so no turn waits for a screenful of cards.
    const auto edge = [this](const Slot *slot) { return slot == m_slots.first() || slot == m_slots.last(); };
    int nearBudget = kNearCardsPerTurn;
    bool nearLeft = false;
    // Cards never made are estimated at the mean height of every card measured at this width:
    // it settles as cards are made, so the column does not jump each time other cards are.
    if (w != m_estimateWidth) {
        m_estimateWidth = w;
        m_heightSum = 0;
        m_heightCount = 0;
        for (Slot *slot : std::as_const(m_slots))
            slot->counted = false;
    }
    int y = 0;
    for (qsizetype start = 0; start < m_slots.size(); start += columns) {
        const qsizetype end = std::min<qsizetype>(start + columns, m_slots.size());
        int h = lineHeight(start, columns, cell);
        const bool near = y + h > nearTop && y < nearBottom;
        const bool inView = y + h > seen.top() && y <= seen.bottom();
        bool made = false;
        for (qsizetype i = start; i < end; ++i) {
            Slot *slot = m_slots[i];
            if (slot->row || screen <= 0 || !(near || edge(slot)))
                continue;
            if (!inView && !edge(slot)) {
                if (nearBudget <= 0) {
                    nearLeft = true;
                    continue;
                }
                --nearBudget;
            }
            if (make(*slot))
                made = true;
        }
        if (made)
            h = lineHeight(start, columns, cell);
        for (qsizetype i = start; i < end; ++i) {
            Slot *slot = m_slots[i];
            if (slot->row) {
                const int own = heightAt(*slot, cell);
                if (!slot->counted) {
                    slot->counted = true;
                    m_heightSum += own;
                    ++m_heightCount;
                }
            }
            changed = changed || h != slot->height;
            slot->height = h;
            slot->column = int(i - start);
            if (!slot->placed || !slot->row)
                slot->top = y;
        }
        y += h + kSpacing;
    }
    // The estimate follows the mean when cards are made or the width changes: a card that changed
    // moves only the cards under it.
    bool estimated = false;
    if (m_heightCount > 0 && int(m_heightSum / m_heightCount) != m_estimate) {
        m_estimate = int(m_heightSum / m_heightCount);
        estimated = true;
        changed = true;
        for (qsizetype start = 0; start < m_slots.size(); start += columns) {
            const int h = lineHeight(start, columns, cell);
            for (qsizetype i = start; i < std::min<qsizetype>(start + columns, m_slots.size()); ++i)
                m_slots[i]->height = h;
        }
    }
    // Cards far from the view are let go as the view moves away from them; a live update or a
    // new layout leaves the cards made as they are. In a windowed grid a new estimate moves every
    // card by far more than a screen (the view follows its anchor below): what is far is known
    // once it has.
    const bool letGoLater = letGo && estimated && m_windowed;
    if (screen > 0 && letGoLater)
        requestLayout(true);
    if (screen > 0 && letGo && !letGoLater) {
        int top = 0;
        for (qsizetype i = 0; i < m_slots.size(); ++i) {
            Slot *slot = m_slots[i];
            if (slot->row && (top + slot->height <= keepTop || top >= keepBottom) && !edge(slot)
                && !keeps(*slot)) {
                release(*slot);
                changed = true;
            }
            if (slot->column == columns - 1 || i == m_slots.size() - 1)
                top += slot->height + kSpacing;
        }
    }
    place(animated);
    if (!m_ordered && !m_orderLater)
        order();
    // A windowed grid's owner sizes its range now, so the view can keep its place in it.
    if (changed && m_windowed)
        emit contentHeightChanged();
    if (anchor && anchor->top != anchorTop)
        shiftView(viewBefore + anchor->top - anchorTop);
    m_inRelayout = false;
    if (m_offsetMoved) {
        // The view moved while the cards were placed: they follow it, and what came near it is
        // made on the next turn.
        m_offsetMoved = false;
        for (Slot *slot : std::as_const(m_slots))
            applyGeometry(*slot);
        requestLayout(true);
    }
    // The cards near the view not made this turn are made on the next; the view did not move
    // for them, so nothing goes then.
    if (nearLeft)
        requestLayout();
    // The layout above learns the new height of the whole grid.
    if (changed)
        updateGeometry();
}

void LazyGrid::place(bool animated)
{
    if (m_width <= 0)
        return;
    // What moves within a screen of the part of the grid on screen is seen to move.
    const QRect bounds = m_windowed ? QRect(0, 0, m_width, std::numeric_limits<int>::max() / 2) : rect();
    const QRect seen = animated ? visiblePart() & bounds : QRect();
    const QRect view = seen.isEmpty() ? QRect() : seen.adjusted(0, -seen.height(), 0, seen.height());
    int y = 0;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        Slot *slot = m_slots[i];
        const int h = slot->height;
        const bool lineEnds = slot->column == m_columns - 1 || i == m_slots.size() - 1;
        if (!slot->row) {
            slot->top = y;
            slot->placed = true;
            if (lineEnds)
                y += h + kSpacing;
            continue;
        }
        if (!slot->placed || (slot->row && slot->row->isHidden())) {
            const bool fresh = !slot->placed;
            slot->placed = true;
            slot->top = y;
            slot->place->jump(y);
            if (fresh && animated && view.intersects(QRect(0, y, m_width, h)))
                arrive(*slot);
        } else if (slot->top != y) {
            const int from = qRound(slot->place->value());
            slot->top = y;
            // Only what can be seen glides; a card far off screen just takes its place. A card
            // already gliding keeps its speed towards the new place.
            const bool shown
                = view.intersects(QRect(0, from, m_width, h)) || view.intersects(QRect(0, y, m_width, h));
            if ((animated && shown) || slot->place->running())
                slot->place->animate(y);
            else
                slot->place->jump(y);
        }
        applyGeometry(*slot);
        if (slot->row->isHidden())
            slot->row->show();
        if (lineEnds)
            y += h + kSpacing;
    }
}

void LazyGrid::applyGeometry(Slot &slot)
{
    if (!slot.row || slot.height < 0)
        return;
    // Cells share the width equally, mirrored right to left; a card reaches `outset` beyond its
    // cell on every side.
    const qreal cell = std::max<qreal>(0, (m_width - kSpacing * (m_columns - 1)) / qreal(m_columns));
    const qreal x0 = slot.column * (cell + kSpacing);
    const int left = int(std::round(x0));
    const int right = int(std::round(x0 + cell));
    int top = qRound(slot.place->value()) - m_offset;
    // A windowed grid keeps every card within a few screens of its widget: one far from the view
    // (kept for the keyboard or an open reply) waits just out of sight, not at its far place.
    if (m_windowed)
        top = std::clamp(top, -kParked - slot.height, kParked);
    QRect r(left, top, right - left, slot.height);
    r = Paint::mirrored(QRectF(r), m_width, isRightToLeft()).toRect();
    const int out = outset(slot.row);
    r.adjust(-out, -out, out, out);
    if (slot.row->geometry() != r)
        slot.row->setGeometry(r);
}

void LazyGrid::arrive(Slot &slot)
{
    auto *effect = new ArrivalEffect(slot.row);
    slot.row->setGraphicsEffect(effect);
    slot.arriving = effect;
}

void LazyGrid::order()
{
    m_ordered = true;
    QWidget *before = nullptr;
    // The last Tab stop before the grid: the made cards' stops follow it.
    for (QWidget *w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
        if (isAncestorOf(w))
            continue;
        if (w->focusPolicy() & Qt::TabFocus) {
            before = w;
            break;
        }
    }
    for (Slot *slot : std::as_const(m_slots)) {
        if (!slot->row)
            continue;
        slot->row->raise();
        for (QWidget *stop : tabStops(slot->row)) {
            if (before && before->window() == stop->window())
                QWidget::setTabOrder(before, stop);
            before = stop;
        }
    }
}

bool LazyGrid::focusNextPrevChild(bool next)
{
    // Tab leaving a made card towards one not made yet makes that one first, so the keyboard
    // reaches every card in order.
    QWidget *focus = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; focus && i < m_slots.size(); ++i) {
        QWidget *row = m_slots[i]->row;
        if (row && (row == focus || row->isAncestorOf(focus))) {
            at = i;
            break;
        }
    }
    if (at >= 0) {
        const int to = next ? at + 1 : at - 1;
        if (to >= 0 && to < m_slots.size() && !m_slots[to]->row)
            makeCard(m_slots[to]->key);
    }
    return QWidget::focusNextPrevChild(next);
}

QRect LazyGrid::visiblePart() const
{
    if (!isVisible())
        return {};
    // Not bounded by the grid's own height: the cards below its present end count too.
    QRect r(0, -(1 << 24), width(), 1 << 25);
    QPoint offset;
    const QWidget *w = this;
    while (!w->isWindow() && w->parentWidget()) {
        offset += w->pos();
        w = w->parentWidget();
        r &= w->rect().translated(-offset);
    }
    return r.translated(0, m_offset);
}

void LazyGrid::follow()
{
    // The scroll area around the grid: its scrolling brings cards near the view.
    if (m_scroller)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            m_scroller = area;
            // A windowed grid hears of scrolling through its offset, set by the area.
            if (!m_windowed)
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    [this] { relayout(false, true); });
            area->viewport()->installEventFilter(this);
            return;
        }
    }
}

void LazyGrid::shiftView(int want)
{
    if (!m_scroller)
        return;
    QScrollBar *bar = m_scroller->verticalScrollBar();
    // The scroll range follows the grid's new height only once the layouts above have run.
    const QPointer<QScrollBar> guard(bar);
    bar->setValue(want);
    if (bar->value() != want) {
        QTimer::singleShot(0, this, [guard, want] {
            if (guard)
                guard->setValue(want);
        });
    }
}

void LazyGrid::requestLayout(bool letGo)
{
    m_pendingLetGo = m_pendingLetGo || letGo;
    if (m_pending)
        return;
    m_pending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool LazyGrid::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        m_pending = false;
        const bool letGo = std::exchange(m_pendingLetGo, false);
        relayout(false, letGo);
    }
    return QWidget::event(e);
}

void LazyGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    relayout(false);
}

void LazyGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout(false);
}

void LazyGrid::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    relayout(false);
}

bool LazyGrid::eventFilter(QObject *watched, QEvent *e)
{
    // A card whose own layout changed (a new text, a reply field opening) is measured again; the
    // others keep their heights.
    if (e->type() == QEvent::LayoutRequest) {
        if (Slot *slot = m_byCard.value(static_cast<QWidget *>(watched))) {
            slot->dirty = true;
            requestLayout();
        }
    } else if (e->type() == QEvent::Resize && m_scroller && watched == m_scroller->viewport()) {
        requestLayout();
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace tarnu
