// Counting over every entry of a list a record holds (a poll's votes, a checklist's done items)
// without holding the main thread however long the list is: a list of up to
// kElementsCountedPerTurn entries is counted at once, a longer one that many entries a turn.
#pragma once

#include <QTimer>

#include <functional>

namespace tarnu {

class ListCount {
public:
    using Count = std::function<void(qsizetype from, qsizetype to)>;
    using Done = std::function<void()>;

    ListCount();

    // Calls `count` for consecutive parts of the entries 0…size-1, then `done`: all within the
    // call when the list is short enough, else a part a turn (see kElementTurnMs). Starting
    // again drops a count under way; so does this object's going.
    void start(qsizetype size, Count count, Done done);

private:
    void step();

    QTimer m_timer;
    qsizetype m_size = 0;
    qsizetype m_next = 0;
    Count m_count;
    Done m_done;
};

} // namespace tarnu
