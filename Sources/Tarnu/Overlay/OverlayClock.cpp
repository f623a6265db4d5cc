#include "Tarnu/Overlay/OverlayClock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace tarnu {

struct OverlayClock::Pending {
    double due = 0;
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> run;
    QTimer *timer = nullptr; // real clock only; owned by the clock object
};

OverlayClock *OverlayClock::shared()
{
    static OverlayClock *clock = new OverlayClock();
    return clock;
}

OverlayClock::OverlayClock(QObject *parent)
    : QObject(parent)
    , m_elapsed(std::make_unique<QElapsedTimer>())
{
    m_elapsed->start();
}

OverlayClock::~OverlayClock() = default;

double OverlayClock::now() const
{
    if (m_stepped)
        return m_steppedNow;
    return double(m_elapsed->nsecsElapsed()) / 1e9;
}

quint64 OverlayClock::after(double seconds, QObject *context, std::function<void()> run)
{
    const quint64 handle = m_next++;
    auto p = std::make_unique<Pending>();
    p->due = now() + std::max(0.0, seconds);
    p->context = context;
    p->hasContext = context != nullptr;
    p->run = std::move(run);
    if (!m_stepped) {
        p->timer = new QTimer(this);
        p->timer->setSingleShot(true);
        p->timer->setTimerType(Qt::PreciseTimer);
        connect(p->timer, &QTimer::timeout, this, [this, handle] { fire(handle); });
        p->timer->start(int(std::ceil(std::max(0.0, seconds) * 1000)));
    }
    m_pending.emplace(handle, std::move(p));
    return handle;
}

void OverlayClock::cancel(quint64 handle)
{
    auto it = m_pending.find(handle);
    if (it == m_pending.end())
        return;
    if (it->second->timer)
        it->second->timer->deleteLater();
    m_pending.erase(it);
}

bool OverlayClock::isPending(quint64 handle) const
{
    return m_pending.count(handle) != 0;
}

void OverlayClock::fire(quint64 handle)
{
    auto it = m_pending.find(handle);
    if (it == m_pending.end())
        return;
    std::unique_ptr<Pending> p = std::move(it->second);
    m_pending.erase(it);
    if (p->timer)
        p->timer->deleteLater();
    if (p->hasContext && !p->context)
        return;
    if (p->run)
        p->run();
}

void OverlayClock::useSteppedClock(bool on)
{
    if (on == m_stepped)
        return;
    // Delays already scheduled keep their due times on the new clock.
    const double base = now();
    m_stepped = on;
    if (on) {
        m_steppedNow = base;
        for (auto &[handle, p] : m_pending) {
            if (p->timer) {
                p->timer->deleteLater();
                p->timer = nullptr;
            }
        }
    } else {
        const double realNow = now();
        for (auto &[handle, p] : m_pending) {
            p->due += realNow - base;
            p->timer = new QTimer(this);
            p->timer->setSingleShot(true);
            connect(p->timer, &QTimer::timeout, this, [this, h = handle] { fire(h); });
            p->timer->start(int(std::ceil(std::max(0.0, p->due - realNow) * 1000)));
        }
    }
}

void OverlayClock::advance(double seconds)
{
    if (!m_stepped)
        return;
    const double end = m_steppedNow + std::max(0.0, seconds);
    for (;;) {
        quint64 next = 0;
        double due = 0;
        for (const auto &[handle, p] : m_pending) {
            // Earliest due first; among equal times, the one scheduled first.
            if (p->due <= end + 1e-9 && (next == 0 || p->due < due - 1e-12)) {
                next = handle;
                due = p->due;
            }
        }
        if (next == 0)
            break;
        m_steppedNow = std::max(m_steppedNow, due);
        fire(next);
    }
    m_steppedNow = end;
}

} // namespace tarnu
