#include "Tarnu/OpenSettings.h"

namespace tarnu {

namespace {

std::function<void()> &action()
{
    static std::function<void()> stored;
    return stored;
}

} // namespace

void openSettings()
{
    // A copy: the action may replace itself while it runs.
    if (const std::function<void()> run = action())
        run();
}

void setOpenSettingsAction(std::function<void()> run)
{
    action() = std::move(run);
}

} // namespace tarnu
