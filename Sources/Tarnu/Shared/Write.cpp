#include "Tarnu/Shared/Write.h"

#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "TarnuCore/Async.h"

#include <QPointer>

namespace tarnu {

namespace {

void showFailed(Toasts *toasts, Prefs *prefs, const QString &key)
{
    if (toasts && !key.isEmpty())
        toasts->show(prefs ? prefs->copy()[key] : key);
}

// Captureless and taking everything by value: nothing it refers to can dangle across the await.
// The toasts and preferences live as long as the window; QPointer guards them anyway.
QCoro::Task<> run(QCoro::Task<> pending, QPointer<Toasts> toasts, QPointer<Prefs> prefs, WriteOptions options)
{
    bool failed = false;
    try {
        co_await std::move(pending);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        showFailed(toasts, prefs, options.failureKey);
        if (options.failed)
            options.failed();
    } else if (options.done) {
        options.done();
    }
}

} // namespace

bool connected(const Objects &objects)
{
    return objects.backend && objects.backend->connected();
}

bool write(const Objects &objects, Mutation mutation, WriteOptions options)
{
    if (!connected(objects)) {
        if (options.required) {
            showFailed(objects.toasts, objects.prefs, options.failureKey);
            if (options.failed)
                options.failed();
        }
        return false;
    }
    QCoro::Task<> pending = objects.backend->mutate(std::move(mutation.name), std::move(mutation.args));
    fireAndForget(run(std::move(pending), objects.toasts.get(), objects.prefs.get(), std::move(options)));
    return true;
}

void showWriteFailed(const Objects &objects, const QString &key)
{
    showFailed(objects.toasts, objects.prefs, key);
}

} // namespace tarnu
