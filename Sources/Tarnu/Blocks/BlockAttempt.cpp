/*
 * Block writes run as detached coroutines here. attempt passes the write, along with the screen's
 * toasts and prefs as QPointers, to run. run awaits the send, then either calls done, or shows the
 * "mac.failed" toast and calls failed. showFailed shows the same toast without a write.
 */
#include "Tarnu/Blocks/BlockAttempt.h"

#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "TarnuCore/Async.h"

#include <QPointer>

namespace tarnu::BlockWrites {

namespace {

// Captureless and taking everything by value: nothing it refers to can dangle across the await.
QCoro::Task<> run(Write write, QPointer<Toasts> toasts, QPointer<Prefs> prefs, bool required, Outcome outcome)
{
    bool failed = false;
    try {
        QCoro::Task<> pending = required ? sendRequired(std::move(write)) : send(std::move(write));
        co_await pending;
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // Without prefs the toast shows the bare key. Without toasts the toast is skipped, but
        // failed still runs.
        if (toasts)
            toasts->show(prefs ? prefs->copy()[u"mac.failed"] : QStringLiteral("mac.failed"));
        if (outcome.failed)
            outcome.failed();
    } else if (outcome.done) {
        outcome.done();
    }
}

} // namespace

void attempt(Write write, const Objects &objects, bool required, Outcome outcome)
{
    fireAndForget(run(std::move(write), objects.toasts, objects.prefs, required, std::move(outcome)));
}

void showFailed(const Objects &objects)
{
    if (objects.toasts)
        objects.toasts->show(
            objects.prefs ? objects.prefs->copy()[u"mac.failed"] : QStringLiteral("mac.failed"));
}

} // namespace tarnu::BlockWrites
