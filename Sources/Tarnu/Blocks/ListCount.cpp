#include "Tarnu/Blocks/ListCount.h"

#include "Tarnu/Blocks/BlockBody.h"

#include <algorithm>
#include <utility>

namespace tarnu {

ListCount::ListCount()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kElementTurnMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
}

void ListCount::start(qsizetype size, Count count, Done done)
{
    m_timer.stop();
    m_size = std::max<qsizetype>(size, 0);
    m_next = 0;
    m_count = std::move(count);
    m_done = std::move(done);
    // The first part now, with the rest of the record (a short list whole); the others on later
    // turns.
    step();
}

void ListCount::step()
{
    const qsizetype to = std::min(m_size, m_next + kElementsCountedPerTurn);
    if (to > m_next)
        m_count(m_next, to);
    m_next = to;
    if (m_next < m_size) {
        m_timer.start();
        return;
    }
    // Moved out first: `done` may start another count.
    const Done done = std::exchange(m_done, {});
    m_count = {};
    done();
}

} // namespace tarnu
