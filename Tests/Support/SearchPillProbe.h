// What the suites read of the search pill: how far its hover has faded in, the fill and ink it
// draws with now, and its key hint.
#pragma once

#include "Tarnu/Shell/SearchPill.h"

#include <QColor>

namespace tarnu {

struct SearchPillProbe {
    // 0 resting … 1 hovered, as drawn now.
    static qreal hoverAmount(const SearchPill *pill) { return pill->m_hoverFade.value(); }
    static QColor backgroundColor(const SearchPill *pill) { return pill->backgroundColor(); }
    static QColor foregroundColor(const SearchPill *pill) { return pill->foregroundColor(); }
    static KeyHint *keyHint(const SearchPill *pill) { return pill->m_hint; }
};

} // namespace tarnu
