#include "Tarnu/Overlay/Attempt.h"

#include "Tarnu/Kit/Language.h"
#include "Tarnu/Overlay/Toasts.h"
#include "TarnuCore/Async.h"

namespace tarnu {

namespace {

// Captureless and taking the task by value: nothing it refers to can dangle across the await.
QCoro::Task<> reportingFailure(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
        Toasts::shared()->show(Language::shared()->copy()[u"mac.failed"]);
    }
}

} // namespace

void attempt(QCoro::Task<> work)
{
    fireAndForget(reportingFailure(std::move(work)));
}

} // namespace tarnu
