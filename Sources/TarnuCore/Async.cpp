#include "TarnuCore/Async.h"

#include <QMutex>

#include <deque>

namespace tarnu::detail {

namespace {

// Waiters whose result is in and who have not run yet, oldest first. Each posted turn resumes
// the oldest, so they run in the order their results came, interleaved with other posted work
// as before.
struct PendingResumes {
    QMutex mutex;
    std::deque<std::coroutine_handle<>> waiters;
    // The application object whose destruction runs the waiters still here.
    QCoreApplication *drainedBy = nullptr;
};

PendingResumes &pending()
{
    // Never destroyed: waiters may be queued while static destructors run.
    static PendingResumes *const resumes = new PendingResumes;
    return *resumes;
}

std::coroutine_handle<> takeOldest()
{
    PendingResumes &p = pending();
    const QMutexLocker lock(&p.mutex);
    if (p.waiters.empty())
        return {};
    const std::coroutine_handle<> waiter = p.waiters.front();
    p.waiters.pop_front();
    return waiter;
}

void resumeOldest()
{
    if (const std::coroutine_handle<> waiter = takeOldest())
        waiter.resume();
}

// Runs from the application object's destructor: its queued turns will never come. What the
// resumed code queues meanwhile runs here too.
void resumeAllLeft()
{
    {
        PendingResumes &p = pending();
        const QMutexLocker lock(&p.mutex);
        p.drainedBy = nullptr;
    }
    while (const std::coroutine_handle<> waiter = takeOldest())
        waiter.resume();
}

} // namespace

void resumeLater(std::coroutine_handle<> waiter)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        waiter.resume();
        return;
    }
    {
        PendingResumes &p = pending();
        const QMutexLocker lock(&p.mutex);
        p.waiters.push_back(waiter);
        if (p.drainedBy != app) {
            p.drainedBy = app;
            qAddPostRoutine(resumeAllLeft);
        }
    }
    QMetaObject::invokeMethod(app, &resumeOldest, Qt::QueuedConnection);
}

} // namespace tarnu::detail
