// Starting a block write from a screen: run it to its end even when the screen goes, and on
// failure show the failure toast and give the screen a chance to put back what the user typed.
#pragma once

#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Objects.h"

#include <functional>

namespace tarnu::BlockWrites {

struct Outcome {
    // Runs after the write completed.
    std::function<void()> done {};
    // Runs after a failure, once "mac.failed" is on show.
    std::function<void()> failed {};
};

// Sends `write` (failing at once without a backend client when `required`). Returns at once.
// The callbacks must check themselves that what they touch still exists.
void attempt(Write write, const Objects &objects, bool required, Outcome outcome = {});

// The failure toast, in the language of this moment.
void showFailed(const Objects &objects);

} // namespace tarnu::BlockWrites
