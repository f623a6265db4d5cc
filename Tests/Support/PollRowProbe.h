// What the suites read of a poll option's row: its bar's share now and where it is going, its
// two texts as shown, and whether its mark shows.
#pragma once

#include "Tarnu/Blocks/PollRow.h"
#include "Tarnu/Kit/Txt.h"

namespace tarnu {

struct PollRowProbe {
    static double barShare(const PollRow *row) { return row->m_bar.value(); }
    static double barTarget(const PollRow *row) { return row->m_bar.target(); }
    static QString labelText(const PollRow *row) { return row->m_text->text(); }
    static QString countText(const PollRow *row) { return row->m_count->text(); }
    static bool markShown(const PollRow *row) { return !row->m_mark->isHidden(); }
};

} // namespace tarnu
