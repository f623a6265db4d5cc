/*
 * Keeps one process-wide handler and calls it when settings are asked for; with none set, the call
 * does nothing.
 */
#include "Tarnu/Commands/OpenSettings.h"

namespace tarnu {

namespace {

std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}

} // namespace

void openSettings()
{
    if (handler())
        handler()();
}

void setOpenSettingsHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

} // namespace tarnu
