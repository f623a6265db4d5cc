// Timers for sync-client tests that fire only when the test steps time.
#pragma once

#include "Platform/ConvexClient/Timers.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarnu {

// Timers that fire only when the test advances time. The client creates its four timers in this
// order: connect, inactivity, reconnect, token deadline.
class ManualTimers final : public sync::TimerFactory {
public:
    enum Index { Connect = 0, Inactivity = 1, Reconnect = 2, TokenDeadline = 3 };
    static constexpr int kPerClient = 4;

    class Timer final : public sync::Timer {
    public:
        explicit Timer(ManualTimers *owner)
            : m_owner(owner)
        {
            owner->m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_owner->m_timers, this); }
        void start(int ms) override
        {
            interval = ms;
            deadline = m_owner->m_now + ms;
        }
        void stop() override { deadline = -1; }
        bool isActive() const override { return deadline >= 0; }

        qint64 deadline = -1;
        int interval = 0;

    private:
        ManualTimers *m_owner;
    };

    std::unique_ptr<sync::Timer> createTimer() override { return std::make_unique<Timer>(this); }

    // The last-created client's timer at `index`.
    Timer *timer(int index) const { return m_timers.at(m_timers.size() - kPerClient + index); }

    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            Timer *due = nullptr;
            for (Timer *t : m_timers) {
                if (t->isActive() && t->deadline <= target && (!due || t->deadline < due->deadline))
                    due = t;
            }
            if (!due)
                break;
            m_now = due->deadline;
            due->deadline = -1;
            if (due->onTimeout)
                due->onTimeout();
        }
        m_now = target;
    }

private:
    qint64 m_now = 0;
    std::vector<Timer *> m_timers;
};

} // namespace tarnu
