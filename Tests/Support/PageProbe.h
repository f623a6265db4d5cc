// What the suites read of a page: the column that holds its header and content, for the rule
// of its width.
#pragma once

#include "Tarnu/Kit/Page.h"

namespace tarnu {

struct PageProbe {
    static QWidget *column(const Page *page) { return page->m_column; }
};

} // namespace tarnu
