// The toggle motion as a scope: navigation written inside `animated` (a sidebar row's click, an
// arrow step) is shown with the motion — the content column cross-fades to the new destination —
// while the same write from anywhere else (a link, the palette) switches at once.
#pragma once

#include <functional>

namespace tarnu::ToggleMotion {

// Runs `change` with the toggle motion in force; nested calls are fine.
void animated(const std::function<void()> &change);
// Whether a change now happening runs inside `animated`.
bool active();

// How long the content's cross-fade takes: the spring's response, or the short ease-out while
// motion is reduced (read each time).
double fadeSeconds();

} // namespace tarnu::ToggleMotion
