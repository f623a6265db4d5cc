// The hub's own pages (today, inbox, my actions, search) in one table: where each goes, its title,
// symbol and key, and the palette entry it makes. The sidebar, the command palette and the
// application's menu commands all read it, so a page is added or changed here alone (then given
// its screen in the destination factory and its menu command in App/MenuModel).
#pragma once

#include "Tarnu/Navigation/Router.h"

#include <QList>
#include <QString>

namespace tarnu {

struct HubPage {
    Destination destination;
    // The copy key of the page's title ("t.shell.today").
    QString titleKey;
    // The symbol beside it in the sidebar and the palette.
    QString symbol;
    // The key that opens it, as the design writes it ("⌘1").
    QString shortcut;
    // The palette's id for its "go to" entry ("a.today").
    QString paletteId;
    // Whether the sidebar lists it above the spaces (search opens from its own pill instead).
    bool inSidebar = true;
};

// Every page, in the order the sidebar, the palette and the Go menu show them.
const QList<HubPage> &hubPages();
// The page of a destination kind; null for a space (not a hub page).
const HubPage *hubPage(Destination::Kind kind);

} // namespace tarnu
