/*
 * A nesting counter is raised around each animated call and lowered by a destructor, even when
 * change throws; it tells active whether any animated scope is open.
 */
#include "Tarnu/Motion/ToggleMotion.h"

#include "Tarnu/Motion/Motion.h"
#include "TarnuCore/Tokens.h"

namespace tarnu::ToggleMotion {

namespace {
int g_depth = 0; // main thread only
} // namespace

void animated(const std::function<void()> &change)
{
    ++g_depth;
    struct Leave {
        ~Leave() { --g_depth; }
    } leave;
    if (change)
        change();
}

bool active()
{
    return g_depth > 0;
}

double fadeSeconds()
{
    return Motion::reduceMotion() ? Tokens::Duration::fast : 0.26;
}

} // namespace tarnu::ToggleMotion
