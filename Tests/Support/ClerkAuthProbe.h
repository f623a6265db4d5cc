// What the suites read of the token provider: whether a refresher runs (started and not
// cancelled by a log-out), and how many refreshers it has started in all.
#pragma once

#include "Tarnu/Session/ClerkAuth.h"

namespace tarnu {

struct ClerkAuthProbe {
    static bool isRefreshing(const ClerkAuth *auth)
    {
        return auth->m_refresher && !auth->m_refresher->cancelled;
    }
    static int refreshersStarted(const ClerkAuth *auth) { return auth->m_refreshersStarted; }
};

} // namespace tarnu
