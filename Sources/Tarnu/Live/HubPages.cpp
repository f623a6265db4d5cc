/*
 * Holds the hub pages in one table, built on first use, and finds a page by its destination kind
 * by scanning that table in order.
 */
#include "Tarnu/Live/HubPages.h"

namespace tarnu {

const QList<HubPage> &hubPages()
{
    static const QList<HubPage> pages {
        {Destination::today(), QStringLiteral("t.shell.today"), QStringLiteral("sun.max"),
            QStringLiteral("⌘1"), QStringLiteral("a.today")},
        {Destination::inbox(), QStringLiteral("t.shell.inbox"), QStringLiteral("tray"), QStringLiteral("⌘2"),
            QStringLiteral("a.inbox")},
        {Destination::actions(), QStringLiteral("t.shell.myActions"), QStringLiteral("checklist"),
            QStringLiteral("⌘3"), QStringLiteral("a.actions")},
        {Destination::search(), QStringLiteral("t.shell.search"), QStringLiteral("magnifyingglass"),
            QStringLiteral("⇧⌘F"), QStringLiteral("a.search"), false},
    };
    return pages;
}

const HubPage *hubPage(Destination::Kind kind)
{
    // The first page whose destination has this kind is returned; a kind with no page falls
    // through to null.
    for (const HubPage &page : hubPages()) {
        if (page.destination.kind() == kind)
            return &page;
    }
    return nullptr;
}

} // namespace tarnu
