// The column of an idea's block cards, one under another in the order given, made only near the
// view (see LazyGrid). The reply field of a comment is part of its card, so a card with an open
// reply is one the column keeps wherever the view goes (`Holds`).
#pragma once

#include "Tarnu/Kit/LazyGrid.h"

namespace tarnu {

class BlockColumn final : public LazyGrid {
    Q_OBJECT
public:
    using LazyGrid::LazyGrid;
};

} // namespace tarnu
