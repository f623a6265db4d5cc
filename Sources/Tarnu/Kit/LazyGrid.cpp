// The grid's records and cards: the slots following the list of records, cards made from their
// records near the view and let go far from it, and the relayout that runs the grid's other jobs
// in turn (see LazyGridHeights.cpp, LazyGridMotion.cpp, LazyGridView.cpp, LazyGridReaders.cpp).
#include "Tarnu/Kit/LazyGridSlot.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/KeyedRows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <utility>

namespace tarnu {

LazyGrid::LazyGrid(QWidget *parent)
    : QWidget(parent)
{
    installReaders();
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

void LazyGrid::setMaker(Make make, Refresh refresh, Holds holds)
{
    m_make = std::move(make);
    m_refresh = std::move(refresh);
    m_holds = std::move(holds);
}

void LazyGrid::setRecycler(Recycle recycle)
{
    m_recycle = std::move(recycle);
}

void LazyGrid::setDescriber(Describe describe, QAccessible::Role role)
{
    m_describe = std::move(describe);
    m_lightRole = role;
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

void LazyGrid::setRecords(const QList<JSON> &records, Animate animated)
{
    // The Tab chain and the children's order are redone only when the made cards' order changed.
    const QList<QWidget *> madeBefore = m_ordered ? rows() : QList<QWidget *>();
    const bool keysChanged = reconcile(records);
    // Cards already made follow their latest record; the others are made from it later.
    if (m_refresh) {
        for (const Slot *slot : std::as_const(m_slots)) {
            if (slot->row)
                m_refresh(slot->row, slot->record);
        }
    }
    if (m_ordered && rows() != madeBefore)
        m_ordered = false;
    relayout(animated == Animate::Yes && keysChanged && isVisible() ? Animate::Yes : Animate::No);
}

bool LazyGrid::reconcile(const QList<JSON> &records)
{
    const QStringList keysBefore = m_keys;
    heightsChanged();
    // One lookup a record: its slot is found or made, and marked as listed in this update.
    ++m_update;
    m_keys.clear();
    m_slots.clear();
    m_keys.reserve(records.size());
    m_slots.reserve(records.size());
    m_byKey.reserve(records.size());
    for (const JSON &record : records) {
        QString key = record.id();
        std::unique_ptr<Slot> &slot = m_byKey[key];
        if (!slot) {
            slot = std::make_unique<Slot>();
            slot->key = std::move(key);
        } else if (slot->listed == m_update) {
            continue; // a key repeated later keeps its first place and record
        }
        slot->listed = m_update;
        slot->record = record;
        // The list shares the slot's key: thousands of keys are held once.
        m_keys.append(slot->key);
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
    return m_keys != keysBefore;
}

JSON LazyGrid::record(const QString &key) const
{
    const auto it = m_byKey.find(key);
    return it == m_byKey.end() ? JSON() : it->second->record;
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
        relayout(Animate::No);
        m_orderLater = false;
        if (!m_ordered || m_chainPending)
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
    QWidget *row = m_make(slot.record);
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
    heightsChanged();
    slot.placed = false;
    m_byCard.insert(row, &slot);
    row->installEventFilter(this);
    slot.chained = false;
    slot.lastStop = nullptr;
    m_chainPending = true;
    return &slot;
}

void LazyGrid::release(Slot &slot, bool offer)
{
    QWidget *row = slot.row;
    if (!row)
        return;
    m_byCard.remove(row);
    row->removeEventFilter(this);
    // A card let go stands at the height kept from it: the same answer, unless it changed since it
    // was measured or was not measured at the column's width.
    const int cell = cellWidth(m_width, m_columns);
    if (slot.dirty
        || std::none_of(slot.heights.cbegin(), slot.heights.cend(),
            [cell](const std::pair<int, int> &kept) { return kept.first == cell; }))
        heightsChanged();
    const bool arriving = slot.arriving;
    slot.row = nullptr;
    slot.arriving = nullptr;
    slot.place->jump(slot.top);
    // A card far from the view, in the middle of nothing, may serve again as another record's.
    if (offer && m_recycle && !arriving && !row->graphicsEffect() && m_recycle(row)) {
        row->hide();
        return;
    }
    // Later, so a card may go from inside one of its own handlers.
    KeyedRowsCore::retire(row);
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

void LazyGrid::relayout(Animate animated, bool letGo)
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
    const Anchor anchor = anchorIn(seen);

    // The first and the last card are always made while the grid shows, in view or not (a grid
    // below the fold of a page made with its records at hand has no card near the view): the
    // keyboard comes into the cards through them, with Tab from above and Shift+Tab from below.
    // Cards in view are made at once; of those near it, a few a turn, so no turn waits for a
    // screenful of cards.
    const bool shown = isVisible();
    const auto edge = [this](const Slot *slot) { return slot == m_slots.first() || slot == m_slots.last(); };
    int nearBudget = kNearCardsPerTurn;
    bool nearLeft = false;
    // Cards never made are estimated at the mean height of every card measured at this width:
    // it settles as cards are made, so the column does not jump each time other cards are.
    restartEstimate(w);
    int y = 0;
    for (qsizetype start = 0; start < m_slots.size(); start += columns) {
        const qsizetype end = std::min<qsizetype>(start + columns, m_slots.size());
        int h = lineHeight(start, columns, cell);
        const bool near = y + h > nearTop && y < nearBottom;
        const bool inView = y + h > seen.top() && y <= seen.bottom();
        bool made = false;
        for (qsizetype i = start; i < end; ++i) {
            Slot *slot = m_slots[i];
            if (slot->row || !shown || !((screen > 0 && near) || edge(slot)))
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
            if (slot->row)
                countHeight(*slot, heightAt(*slot, cell));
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
    const bool estimated = reestimate(columns, cell);
    changed = changed || estimated;
    // The lines' heights as of now: the column's height once they are placed, unless a card is let
    // go whose height then answers otherwise.
    const quint64 heightsAt = m_heightsAt;
    // Cards far from the view are let go as the view moves away from them; a live update or a
    // new layout leaves the cards made as they are. In a windowed grid a new estimate moves every
    // card by far more than a screen (the view follows its anchor below): what is far is known
    // once it has.
    const bool letGoLater = letGo && estimated && m_windowed;
    if (screen > 0 && letGoLater)
        requestLayout(true);
    if (screen > 0 && letGo && !letGoLater && letGoFar(keepTop, keepBottom))
        changed = true;
    const int columnHeight = place(animated);
    if (m_heightsAt == heightsAt)
        keepColumnHeight(cell, columns, columnHeight);
    if ((!m_ordered || m_chainPending) && !m_orderLater)
        order();
    // A windowed grid's owner sizes its range now, so the view can keep its place in it.
    if (changed && m_windowed)
        emit contentHeightChanged();
    keepAnchor(anchor);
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

bool LazyGrid::letGoFar(int keepTop, int keepBottom)
{
    bool gone = false;
    int top = 0;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        Slot *slot = m_slots[i];
        const bool edge = i == 0 || i == m_slots.size() - 1;
        if (slot->row && (top + slot->height <= keepTop || top >= keepBottom) && !edge && !keeps(*slot)) {
            release(*slot, true);
            gone = true;
        }
        if (slot->column == m_columns - 1 || i == m_slots.size() - 1)
            top += slot->height + kSpacing;
    }
    return gone;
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
        relayout(Animate::No, letGo);
    }
    return QWidget::event(e);
}

void LazyGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    relayout(Animate::No);
}

void LazyGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout(Animate::No);
}

void LazyGrid::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    relayout(Animate::No);
}

bool LazyGrid::eventFilter(QObject *watched, QEvent *e)
{
    // A card whose own layout changed (a new text, a reply field opening) is measured again; the
    // others keep their heights.
    if (e->type() == QEvent::LayoutRequest) {
        if (Slot *slot = m_byCard.value(static_cast<QWidget *>(watched))) {
            slot->dirty = true;
            heightsChanged();
            requestLayout();
        }
    } else if (e->type() == QEvent::Resize && m_scroller && watched == m_scroller->viewport()) {
        requestLayout();
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace tarnu
