#include "Tarnu/Space/Writes.h"

#include "Tarnu/Backend.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "TarnuCore/Async.h"

#include <QPointer>

namespace tarnu::SpaceWrites {

namespace {

// Parameters by value: nothing may dangle across the await. The toasts and preferences live as
// long as the window; QPointer guards them anyway.
QCoro::Task<> run(
    QString name, Args args, QPointer<Toasts> toasts, QPointer<Prefs> prefs, std::function<void()> then)
{
    bool ok = true;
    QCoro::Task<> pending = Backend::mutate(std::move(name), std::move(args));
    try {
        co_await std::move(pending);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        if (toasts && prefs)
            toasts->show(prefs->copy()[u"mac.failed"]);
        co_return;
    }
    if (then)
        then();
}

} // namespace

void attempt(const Objects &objects, QString name, Args args, std::function<void()> then)
{
    fireAndForget(run(std::move(name), std::move(args), objects.toasts, objects.prefs, std::move(then)));
}

} // namespace tarnu::SpaceWrites
