// What the suites read of the today page as shown: the sections on screen, whether it still
// loads, the new-space button, each section's rows, the grid and its tiles, the states for no
// spaces and nothing needed, and the hairlines between a card's rows.
#pragma once

#include "Tarnu/Today/TodayView.h"

namespace tarnu {

struct TodayViewProbe {
    static QList<Today::Section> shownSections(const TodayView *view) { return view->m_sections; }
    static bool loading(const TodayView *view) { return view->m_loading; }
    static TarnuButton *newSpaceButton(const TodayView *view) { return view->m_newSpace; }
    static PageSection *section(const TodayView *view, Today::Section section)
    {
        return view->section(section);
    }
    static QList<InvitationRow *> invitationRows(const TodayView *view) { return view->invitationRows(); }
    static QList<RowButton *> needsYouRows(const TodayView *view) { return view->needsYouRows(); }
    static QWidget *needsYouEmpty(const TodayView *view) { return view->m_needsYouEmpty; }
    static QList<RowButton *> decisionRows(const TodayView *view) { return view->decisionRows(); }
    static TileGrid *grid(const TodayView *view) { return view->m_grid; }
    static QList<SpaceTile *> tiles(const TodayView *view) { return view->tiles(); }
    static SpaceTile *tile(const TodayView *view, const QString &id) { return view->tile(id); }
    static StateView *noSpaces(const TodayView *view) { return view->m_noSpaces; }
    // The hairlines shown between the rows of a section's card.
    static int hairlines(const TodayView *view, Today::Section section) { return view->hairlines(section); }
};

} // namespace tarnu
