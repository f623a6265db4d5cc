/*
 * Implements the space screen's decisions as functions over JSON idea lists and optional ids, plus
 * the small state of PendingOrder. ordered, currentIndex and detail decide what is shown. move,
 * remove and selectionAfter compute reorders and removals together with the selection that follows
 * them. handle maps a command onto these, using currentIndex and the room's edit right.
 * PendingOrder keeps one optimistic order and a ticket counter: started sets the order, and
 * returned, failed and arrived clear it.
 */
#include "Tarnu/Space/SpaceLogic.h"

#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Room.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tarnu::SpaceLogic {

Look look(const std::optional<JSON> &room, bool failed)
{
    if (!room)
        return failed ? Look::noAccess : Look::loading;
    if (room->isNull())
        return Look::noAccess;
    return Look::space;
}

QList<JSON> ordered(const QList<JSON> &list, const std::optional<QStringList> &pending)
{
    if (!pending)
        return list;
    QHash<QString, JSON> byId;
    byId.reserve(list.size());
    for (const JSON &idea : list) {
        // A server list holding an id twice keeps its first record for that id.
        const QString id = Idea::id(idea);
        if (!byId.contains(id))
            byId.insert(id, idea);
    }
    const QSet<QString> pendingIds(pending->begin(), pending->end());
    // The order is used only when it has exactly the list's ids. For example, list a,b,c with
    // pending c,a,b shows c,a,b; pending c,a gives the list unchanged.
    if (pendingIds.size() != byId.size())
        return list;
    for (const QString &id : pendingIds) {
        if (!byId.contains(id))
            return list;
    }
    QList<JSON> out;
    out.reserve(pending->size());
    for (const QString &id : *pending)
        out.append(byId.value(id));
    return out;
}

std::optional<int> currentIndex(const QList<JSON> &list, const std::optional<QString> &selected)
{
    if (list.isEmpty())
        return std::nullopt;
    if (selected) {
        for (int i = 0; i < list.size(); ++i) {
            if (Idea::id(list.at(i)) == *selected)
                return i;
        }
    }
    // With no selection, or a selection not in the list, the first idea counts as current.
    return 0;
}

Args Move::args() const
{
    Args args;
    args.insert(QStringLiteral("ideaId"), ideaId);
    if (beforeId)
        args.insert(QStringLiteral("beforeId"), *beforeId);
    if (afterId)
        args.insert(QStringLiteral("afterId"), *afterId);
    return args;
}

std::optional<Move> move(const QString &id, int target, const QList<JSON> &list)
{
    QStringList ids = Idea::ids(list);
    const int from = int(ids.indexOf(id));
    if (from < 0)
        return std::nullopt;
    // Example with a,b,c,d: moving d to 0 gives d,a,b,c with beforeId a; moving a to 2 gives
    // b,c,a,d with afterId c. When to is 0, from is not 0, so the list holds at least two ids and
    // ids.at(1) exists.
    const int to = std::clamp(target, 0, int(ids.size()) - 1);
    if (to == from)
        return std::nullopt;
    ids.removeAt(from);
    ids.insert(to, id);
    Move m;
    m.ideaId = id;
    m.order = ids;
    if (to == 0)
        m.beforeId = ids.at(1);
    else
        m.afterId = ids.at(to - 1);
    return m;
}

std::optional<std::optional<QString>> selectionAfter(
    const QList<JSON> &before, const QStringList &after, const std::optional<QString> &selected)
{
    // Nothing changes when there is no selection or the selected idea is still there.
    if (!selected || after.contains(*selected))
        return std::nullopt;
    const QStringList ids = Idea::ids(before);
    const qsizetype at = ids.indexOf(*selected);
    if (at < 0)
        return std::nullopt;
    // Forward first, then backward. For example, before a,b,c,d with b selected and a,d arriving:
    // the new selection is d.
    for (qsizetype i = at + 1; i < ids.size(); ++i)
        if (after.contains(ids.at(i)))
            return std::optional<QString>(ids.at(i));
    for (qsizetype i = at - 1; i >= 0; --i)
        if (after.contains(ids.at(i)))
            return std::optional<QString>(ids.at(i));
    // No neighbour is left, so the selection becomes none.
    return std::optional<QString>();
}

std::optional<Removal> remove(const std::optional<JSON> &room, const QString &id, const QList<JSON> &list,
    const std::optional<QString> &selected)
{
    if (!room || !Room::canEdit(*room))
        return std::nullopt;
    const QStringList ids = Idea::ids(list);
    const int i = int(ids.indexOf(id));
    if (i < 0)
        return std::nullopt;
    Removal r;
    r.ideaId = id;
    // select stays unset when the selection is unaffected.
    if (selected && *selected == id) {
        if (i + 1 < ids.size())
            r.select = std::optional<QString>(ids.at(i + 1));
        else if (i > 0)
            r.select = std::optional<QString>(ids.at(i - 1));
        else
            r.select = std::optional<QString>();
    } else if (!selected && i == 0) {
        r.select = ids.size() > 1 ? std::optional<QString>(ids.at(1)) : std::optional<QString>();
    }
    return r;
}

Effect handle(SpaceCommand command, const std::optional<JSON> &room, const QList<JSON> &list,
    const std::optional<QString> &selected)
{
    Effect effect;
    if (!room || room->isNull())
        return effect;
    const bool edit = Room::canEdit(*room);
    // Commands act on the current index, so with nothing selected they act on the first idea.
    const std::optional<int> i = currentIndex(list, selected);
    switch (command) {
    case SpaceCommand::newIdea:
        if (edit)
            effect.kind = Effect::Kind::openNewIdea;
        break;
    case SpaceCommand::nextIdea:
    case SpaceCommand::previousIdea: {
        if (!i)
            break;
        const int step = command == SpaceCommand::nextIdea ? 1 : -1;
        // Clamped at the ends, so "next" on the last idea selects that same idea again.
        const int target = std::clamp(*i + step, 0, int(list.size()) - 1);
        effect.kind = Effect::Kind::select;
        effect.ideaId = Idea::id(list.at(target));
        break;
    }
    case SpaceCommand::moveUp:
    case SpaceCommand::moveDown: {
        if (!edit || !i)
            break;
        const int step = command == SpaceCommand::moveDown ? 1 : -1;
        effect.move = move(Idea::id(list.at(*i)), *i + step, list);
        // At the top or bottom, move returns nothing and the effect stays none.
        if (effect.move)
            effect.kind = Effect::Kind::move;
        break;
    }
    case SpaceCommand::deleteIdea:
        if (!edit || !i)
            break;
        effect.removal = remove(room, Idea::id(list.at(*i)), list, selected);
        if (effect.removal)
            effect.kind = Effect::Kind::remove;
        break;
    }
    return effect;
}

Detail detail(const QList<JSON> &list, bool loaded, const std::optional<QString> &selected)
{
    Detail d;
    if (list.isEmpty()) {
        d.kind = loaded ? Detail::Kind::emptySpace : Detail::Kind::blank;
        return d;
    }
    d.kind = Detail::Kind::idea;
    d.idea = list.first();
    if (selected) {
        for (const JSON &idea : list) {
            if (Idea::id(idea) == *selected) {
                d.idea = idea;
                break;
            }
        }
    }
    // Counted by whole-record equality, as the list shows it.
    const qsizetype at = list.indexOf(d.idea);
    d.index = at < 0 ? 1 : int(at) + 1;
    return d;
}

int PendingOrder::started(const QStringList &order)
{
    // A new move replaces any earlier pending order, and the raised ticket makes earlier tickets
    // stop matching.
    m_order = order;
    return ++m_ticket;
}

bool PendingOrder::returned(int ticket)
{
    // An earlier move's return says nothing about the order of a later one.
    if (ticket != m_ticket || !m_order)
        return false;
    // Only the latest ticket, with an order still pending, drops it.
    m_order.reset();
    return true;
}

void PendingOrder::failed(int)
{
    // Whichever move failed, the server's order is the truth again.
    m_order.reset();
}

bool PendingOrder::arrived(const QStringList &ids)
{
    // Only a list in exactly the pending order drops it.
    if (!m_order || ids != *m_order)
        return false;
    m_order.reset();
    return true;
}

} // namespace tarnu::SpaceLogic
