// How long the sync client waits before it opens a new socket after losing one.
#pragma once

#include <QStringView>

namespace tarnu::sync {

// Longest wait, before jitter.
inline constexpr int kMaxBackoffMs = 16000;

// The first wait after a close: short when this client closed the socket itself (inactivity,
// a protocol error it noticed, a token refresh), long when the server says it is overloaded.
int initialBackoffMs(QStringView closeReason, bool closedByClient);

// min(initial × 2^retries, kMaxBackoffMs), spread by ±50 % with `random` in [0, 1).
int backoffDelayMs(int initialMs, int retries, double random);

} // namespace tarnu::sync
