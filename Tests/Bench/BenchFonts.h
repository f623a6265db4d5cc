#pragma once

// The benches draw in the bundled faces, as the client does. A tree without them (scripts/setup
// makes them; a worktree built for one target has none) lays text out in a fallback face, whose
// figures differ by several milliseconds on text-heavy rows: such a run says so, so that it is
// never set beside a run that had them.

#include <cstdio>

#include "Tarnu/Base/Resources.h"
#include "Tarnu/Base/Theme.h"

namespace bench {

inline void registerFonts()
{
    tarnu::Fonts::registerFonts();
    if (tarnu::Fonts::generation() == 0) {
        std::fprintf(stderr,
            "bench: no bundled fonts under \"%s/Fonts\" (scripts/setup makes them): text is laid out in a "
            "fallback face, and these figures compare only with runs that lacked them too\n",
            qPrintable(tarnu::Resources::dir()));
    }
}

} // namespace bench
