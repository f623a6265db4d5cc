// How the space screens send a write whose result is not read: run it to its end, and show the
// failure toast of the screen's own bundle when it throws. Without a backend client nothing is
// sent and nothing shows.
#pragma once

#include "Tarnu/Objects.h"
#include "TarnuCore/BackendArgs.h"

#include <QString>

#include <functional>

namespace tarnu::SpaceWrites {

// `then` runs after the write has succeeded (never after a failure).
void attempt(const Objects &objects, QString name, Args args, std::function<void()> then = {});

} // namespace tarnu::SpaceWrites
