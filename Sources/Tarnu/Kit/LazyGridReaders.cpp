// What the keyboard and screen readers get of the grid: the made cards' Tab stops in the list's
// order, Tab reaching a card not made yet, and every card of the list for readers, a card not made
// as a light item.
#include "Tarnu/Kit/LazyGridSlot.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"

#include <QAccessibleWidget>
#include <QApplication>

namespace tarnu {

QList<QWidget *> LazyGridParts::tabStops(QWidget *card)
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
        return m_grid->m_describe(m_grid->record(m_key));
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
        const QList<QWidget *> stops = card ? LazyGridParts::tabStops(card) : QList<QWidget *>();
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

void LazyGrid::installReaders()
{
    static const bool installed = [] {
        QAccessible::installFactory(gridInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QWidget *LazyGrid::stopBefore() const
{
    for (QWidget *w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
        if (isAncestorOf(w))
            continue;
        if (w->focusPolicy() & Qt::TabFocus)
            return w;
    }
    return nullptr;
}

QWidget *LazyGrid::chain(Slot &slot, QWidget *before)
{
    QWidget *row = slot.row;
    slot.chained = true;
    slot.lastStop = nullptr;
    for (QWidget *stop : LazyGridParts::tabStops(row)) {
        if (before && before->window() == stop->window())
            QWidget::setTabOrder(before, stop);
        before = stop;
        slot.lastStop = stop;
    }
    return before;
}

void LazyGrid::order()
{
    // Each move in the focus chain costs a walk along it: with cards made at every page of a
    // long list, only the cards made or changed since the last turn are moved, each right after
    // the last stop of the made card before it. A change in the made cards' order moves them all.
    const bool all = !m_ordered;
    m_ordered = true;
    m_chainPending = false;
    QWidget *before = nullptr;
    bool known = false; // `before` is the last stop of a made card, or the stop before the grid
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        Slot &slot = *m_slots[i];
        if (!slot.row)
            continue;
        if (!all && slot.chained) {
            if (slot.lastStop) {
                before = slot.lastStop;
                known = true;
            }
            continue;
        }
        if (!known)
            before = stopBefore();
        known = true;
        before = chain(slot, before);
    }
    stack();
}

void LazyGrid::stack()
{
    // Screen readers read the children in their order: the made cards stand in the list's order.
    // Restacking walks no focus chain, but it repaints, so it is done only when out of order.
    QList<QWidget *> made;
    for (const Slot *slot : std::as_const(m_slots)) {
        if (slot->row)
            made << slot->row;
    }
    qsizetype next = 0;
    bool inOrder = true;
    for (QObject *child : children()) {
        if (next < made.size() && child == made.at(next))
            ++next;
        else if (child->isWidgetType() && made.contains(static_cast<QWidget *>(child))) {
            inOrder = false;
            break;
        }
    }
    if (inOrder && next == made.size())
        return;
    for (QWidget *row : std::as_const(made))
        row->raise();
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

} // namespace tarnu
