// What the space screen decides, kept apart from its widgets: which look it shows, the list as
// shown under a pending reorder, the moves and removals with the selection they leave, and the
// effect of each space command. Pure functions of their arguments.
#pragma once

#include "Tarnu/Navigation/Router.h"
#include "TarnuCore/BackendArgs.h"
#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnu::SpaceLogic {

// What the screen shows, decided from the room query alone.
enum class Look { loading, noAccess, space };
// No value and no failure: loading. No value after a failure, or the value null: no access.
Look look(const std::optional<JSON> &room, bool failed);

// The list as shown: the pending order's ids replaced by the list's records, when the two hold
// exactly the same set of ids; otherwise the list itself.
QList<JSON> ordered(const QList<JSON> &list, const std::optional<QStringList> &pending);

// Nothing for an empty list; else the index of the first idea whose id is `selected`; else 0.
std::optional<int> currentIndex(const QList<JSON> &list, const std::optional<QString> &selected);

// One reorder: the order to show at once and the write that asks the server for it.
struct Move {
    QString ideaId;
    QStringList order;
    // Exactly one is set: the idea it now precedes (when it went to the top), else the one it
    // now follows.
    std::optional<QString> beforeId;
    std::optional<QString> afterId;

    Args args() const;
    friend bool operator==(const Move &, const Move &) = default;
};
// Moving `id` to `target` (clamped to the list) in `list`; nothing when the id is not there or
// the idea would stay where it is.
std::optional<Move> move(const QString &id, int target, const QList<JSON> &list);

// One removal to the trash, and the selection it leaves.
struct Removal {
    QString ideaId;
    // Set when the selection changes: the new selection (which may be none).
    std::optional<std::optional<QString>> select;
    friend bool operator==(const Removal &, const Removal &) = default;
};
// Nothing unless the room grants the edit right and the idea is in the list. The selection
// moves off a selected idea (to the next one, else the previous one), and off the first idea
// when nothing is selected, since that is the one shown.
std::optional<Removal> remove(const std::optional<JSON> &room, const QString &id, const QList<JSON> &list,
    const std::optional<QString> &selected);

// The selection once a new idea list has arrived: when the selected idea was shown and has left
// (someone else removed it), the idea that followed it and is still there, else the one before it
// that is, else none; otherwise nothing, and the selection stays. `before` is the list shown until
// now, `after` the ids that arrived.
std::optional<std::optional<QString>> selectionAfter(
    const QList<JSON> &before, const QStringList &after, const std::optional<QString> &selected);

// What one space command does.
struct Effect {
    enum class Kind { none, openNewIdea, select, move, remove };
    Kind kind = Kind::none;
    QString ideaId; // select: the idea to select (the ideas pane takes the keys too)
    std::optional<Move> move;
    std::optional<Removal> removal;
};
// Nothing happens without a room value that is not null; the writing commands need the edit
// right and do nothing (and show nothing) without it.
Effect handle(SpaceCommand command, const std::optional<JSON> &room, const QList<JSON> &list,
    const std::optional<QString> &selected);

// What the detail column shows.
struct Detail {
    enum class Kind { idea, emptySpace, blank };
    Kind kind = Kind::blank;
    JSON idea;
    int index = 1; // 1-based position of the idea in the shown list
};
Detail detail(const QList<JSON> &list, bool loaded, const std::optional<QString> &selected);

// The order shown while a reorder is on its way to the server, and when it gives way to the
// server's order again: when a list arrives in exactly that order, when the move fails, or when
// the latest move has returned. The sync client delivers the list that holds a write before the
// write resolves, so by the return the server's list already shows the move (and any reorder made
// meanwhile by someone else).
class PendingOrder {
public:
    const std::optional<QStringList> &order() const { return m_order; }

    // A move was sent; returns its ticket for `returned` and `failed`.
    int started(const QStringList &order);
    // The move with this ticket has been applied by the server. Only the latest move counts.
    // Returns whether the pending order was dropped.
    bool returned(int ticket);
    // The move with this ticket failed: the server's order shows again.
    void failed(int ticket);
    // A new value of the idea list arrived (its ids in order; none when it is not a list).
    // Returns whether the pending order was dropped.
    bool arrived(const QStringList &ids);

private:
    std::optional<QStringList> m_order;
    int m_ticket = 0;
};

} // namespace tarnu::SpaceLogic
