#include "Tarnu/App/OpenSettings.h"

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
    // A copy, so that the handler may replace itself.
    const std::function<void()> h = handler();
    if (h)
        h();
}

void setOpenSettingsHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

} // namespace tarnu
