#include "Tarnu/Overlay/Attempt.h"

#include "Tarnu/Overlay/Toasts.h"

namespace tarnu {

namespace {

std::function<QString(const QString &)> &failureLookup()
{
    static std::function<QString(const QString &)> lookup;
    return lookup;
}

// Captureless and taking the task by value: nothing it refers to can dangle across the await.
QCoro::Task<> runReportingFailure(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
        Toasts::shared()->show(failureText());
    }
}

} // namespace

void attempt(QCoro::Task<> work)
{
    runReportingFailure(std::move(work));
}

void setFailureCopy(std::function<QString(const QString &key)> lookup)
{
    failureLookup() = std::move(lookup);
}

QString failureText()
{
    static const QString key = QStringLiteral("mac.failed");
    const auto &lookup = failureLookup();
    return lookup ? lookup(key) : key;
}

} // namespace tarnu
