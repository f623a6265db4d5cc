/*
 * Builds the trailing controls of the space top bar in one horizontal row: avatars, share, open on
 * web, search and the more menu. Click handlers capture copies of the space id and objects, or a
 * QPointer to the router, rather than the widget itself. setRoom keeps the room for the more menu
 * and refreshes the avatars. retext resets every label and help text when the copy changes.
 */
#include "Tarnu/Space/SpaceActions.h"

#include "Tarnu/Kit/AvatarStack.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/Tooltip.h"
#include "Tarnu/Space/SpaceTopBarLogic.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/Records/Room.h"

#include <QHBoxLayout>
#include <QPointer>

namespace tarnu {

SpaceActions::SpaceActions(QString spaceId, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_spaceId(std::move(spaceId))
    , m_objects(objects)
{
    setObjectName(QStringLiteral("spaceActions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_people = new AvatarStack({}, {.diameter = 22}, this);
    row->addWidget(m_people, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    m_share = new TarnuButton(
        QString(), QStringLiteral("link"), TarnuButton::Kind::soft, TarnuButton::Size::compact, this);
    // The id is copied so the click handlers don't need the widget.
    const QString id = m_spaceId;
    connect(m_share, &QAbstractButton::clicked, this,
        [id, objects = m_objects] { SpaceTopBarLogic::copySpaceLink(id, objects); });
    row->addWidget(m_share, 0, Qt::AlignVCenter);
    m_web = new IconButton(
        QStringLiteral("safari"), QString(), std::nullopt, {.side = 28},
        [id] { SpaceTopBarLogic::openSpaceOnWeb(id); }, this);
    row->addWidget(m_web, 0, Qt::AlignVCenter);
    // Held as a QPointer, so the search button does nothing once the router is gone.
    QPointer<Router> router(m_objects.router);
    m_search = new IconButton(
        QStringLiteral("magnifyingglass"), QString(), QStringLiteral("⌘K"), {.side = 28},
        [router] {
            if (router)
                router->setModal(Modal::palette());
        },
        this);
    row->addWidget(m_search, 0, Qt::AlignVCenter);
    // The more button has no click action of its own. MenuButton::attach receives a function, so
    // the menu items come from moreItems with m_room as it is at that moment.
    m_more = new IconButton(QStringLiteral("ellipsis"), QString(), std::nullopt, {.side = 28}, {}, this);
    MenuButton::attach(m_more, [this] { return moreItems(); });
    row->addWidget(m_more, 0, Qt::AlignVCenter);
    connect(m_objects.prefs, &Prefs::copyChanged, this, &SpaceActions::retext);
    retext();
}

void SpaceActions::setRoom(const JSON &room)
{
    m_room = room;
    const JSON people = Room::participants(room);
    m_people->setPeople(QList<JSON>(people.begin(), people.end()));
    // The stack is hidden when the people give no avatars.
    m_people->setVisible(!m_people->avatars().isEmpty());
}

MenuItems SpaceActions::moreItems() const
{
    const QList<JSON> cards = m_objects.hub->cards();
    // The hub's current cards are passed in together with the room and the space id.
    return SpaceTopBarLogic::moreItems(m_room, m_spaceId, m_objects, cards);
}

void SpaceActions::retext()
{
    const Copy copy = m_objects.prefs->copy();
    m_share->setText(copy[u"t.space.share"]);
    // The share button shows its text and also carries a tooltip and an accessible description for
    // the link copy.
    tip(m_share, copy[u"mac.copyLink"]);
    m_share->setAccessibleDescription(copy[u"mac.copyLink"]);
    m_web->setHelp(copy[u"mac.openOnWeb"]);
    m_search->setHelp(copy[u"t.shell.search"]);
    m_more->setHelp(copy[u"t.space.more"]);
    m_more->setAccessibleDescription(copy[u"mac.a11y.opensMenu"]);
}

} // namespace tarnu
