// What the suites read of the sidebar as shown: whether it still loads, the page and space rows,
// the section headers, the empty text, the loading rows, its buttons and the row that is the
// rows' one Tab stop.
#pragma once

#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Sidebar/SidebarHeader.h"

#include <QLayout>

namespace tarnu {

struct SidebarProbe {
    static bool loading(const Sidebar *sidebar) { return sidebar->m_loading; }
    static SidebarRow *pageRow(const Sidebar *sidebar, Destination::Kind kind)
    {
        for (const auto &[k, row] : sidebar->m_pages) {
            if (k == kind)
                return row;
        }
        return nullptr;
    }
    static SidebarRow *spaceRow(const Sidebar *sidebar, const QString &id) { return sidebar->spaceRow(id); }
    // The space rows shown, top to bottom.
    static QList<SidebarRow *> shownSpaceRows(const Sidebar *sidebar) { return sidebar->m_shown; }
    static SidebarHeader *loadingHeader(const Sidebar *sidebar)
    {
        return sidebar->m_loading ? sidebar->m_loadingHeader : nullptr;
    }
    // Null while absent.
    static SidebarHeader *pinnedHeader(const Sidebar *sidebar)
    {
        return sidebar->m_pinnedHeader->isVisibleTo(sidebar) ? sidebar->m_pinnedHeader : nullptr;
    }
    // Null while loading.
    static SidebarHeader *spacesHeader(const Sidebar *sidebar)
    {
        return sidebar->m_loading ? nullptr : sidebar->m_spacesHeader;
    }
    // Null unless shown.
    static QWidget *emptyText(const Sidebar *sidebar)
    {
        return sidebar->m_empty->isVisibleTo(sidebar) ? sidebar->m_empty : nullptr;
    }
    static int skeletonRows(const Sidebar *sidebar)
    {
        return sidebar->m_loading ? sidebar->m_skeletons->layout()->count() : 0;
    }
    static IconButton *collapseButton(const Sidebar *sidebar) { return sidebar->m_collapse; }
    static IconButton *newSpaceButton(const Sidebar *sidebar) { return sidebar->m_newSpace; }
    static AccountButton *accountButton(const Sidebar *sidebar) { return sidebar->m_account; }
    // The rows the arrow keys step through are one Tab stop: the selected row, else today's.
    static SidebarRow *currentRow(const Sidebar *sidebar) { return sidebar->currentRow(); }
};

} // namespace tarnu
