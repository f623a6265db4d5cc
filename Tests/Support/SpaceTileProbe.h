// What the suites read of a space tile: its topic and its caption as shown.
#pragma once

#include "Tarnu/Today/SpaceTile.h"

namespace tarnu {

struct SpaceTileProbe {
    static Txt *titleLabel(const SpaceTile *tile) { return tile->m_title; }
    static Txt *captionLabel(const SpaceTile *tile) { return tile->m_caption; }
};

} // namespace tarnu
