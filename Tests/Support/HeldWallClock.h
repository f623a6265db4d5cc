// The moment the pictures of the screens are taken at, and a clock held there. The dev server
// works its sample data's times out from the same moment (`pictureMomentArgs`), so dates written
// on screen ("Tuesday, December 15", a due "Dec 17"), ages and running timers read the same on
// whatever day and however slowly the suites run.
#pragma once

#include <QDateTime>
#include <QStringList>

#include <memory>

#include "Tarnu/Base/Clock.h"

namespace tarnu::test {

inline QDateTime pictureMoment()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
}

// The dev server's arguments that hold its sample data at the picture moment.
inline QStringList pictureMomentArgs()
{
    return {QStringLiteral("--now"), pictureMoment().toString(Qt::ISODate)};
}

// The real clock with its wall time held at one moment: by default half a second after the
// picture moment, as a user looks at data a moment after it was written.
class HeldWallClock final : public Clock {
public:
    explicit HeldWallClock(QDateTime wall = pictureMoment().addMSecs(500))
        : m_wall(std::move(wall))
    {
    }
    double now() const override { return m_real->now(); }
    QDateTime wallNow() const override { return m_wall; }
    Handle after(double seconds, QObject *context, std::function<void()> run) override
    {
        return m_real->after(seconds, context, std::move(run));
    }
    Handle every(double seconds, QObject *context, std::function<void()> run) override
    {
        return m_real->every(seconds, context, std::move(run));
    }
    void cancel(Handle handle) override { m_real->cancel(handle); }
    bool isPending(Handle handle) const override { return m_real->isPending(handle); }
    int pendingCount() const override { return m_real->pendingCount(); }

private:
    std::shared_ptr<Clock> m_real = Clock::system();
    QDateTime m_wall;
};

} // namespace tarnu::test
