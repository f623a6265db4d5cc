/*
 * Picks how long the sync client waits before reconnecting. A first wait is chosen from who closed
 * the socket and why, then doubled per retry up to a cap and spread by jitter.
 */
#include "Platform/ConvexClient/Backoff.h"

#include <algorithm>
#include <cmath>

namespace tarnu::sync {

int initialBackoffMs(QStringView closeReason, bool closedByClient)
{
    if (closedByClient)
        return 100;
    // Close reasons are matched by prefix, so a reason with extra text after these names still
    // gets the 3000 ms start.
    static constexpr const char16_t *kOverloaded[] = {
        u"SubscriptionsWorkerFullError",
        u"TooManyConcurrentRequests",
        u"CommitterFullError",
        u"AwsTooManyRequestsException",
        u"ExecuteFullError",
        u"SystemTimeoutError",
        u"ExpiredInQueue",
        u"VectorIndexTooLarge",
        u"SearchIndexTooLarge",
        u"TooManyWritesInTimePeriod",
    };
    for (const char16_t *reason : kOverloaded) {
        if (closeReason.startsWith(QStringView(reason)))
            return 3000;
    }
    return 1000;
}

int backoffDelayMs(int initialMs, int retries, double random)
{
    // The cap of 30 keeps 2^exponent finite before the min against kMaxBackoffMs.
    const double exponent = std::clamp(retries, 0, 30);
    const double base = std::min(double(initialMs) * std::pow(2.0, exponent), double(kMaxBackoffMs));
    // For example, initial 1000, retries 3 and random 0.25 give min(8000, 16000) × 0.75 = 6000 ms.
    const double spread = 0.5 + std::clamp(random, 0.0, 1.0);
    return int(std::lround(base * spread));
}

} // namespace tarnu::sync
