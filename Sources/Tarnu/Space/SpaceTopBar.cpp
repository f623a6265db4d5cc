/*
 * Builds both slots of the space screen's top bar and the actions behind them. The
 * SpaceTopBarLogic functions turn a space id into its `spaces/` web path for copying or opening,
 * and assemble the more menu from the room's edit right and the hub's cards. SpaceTitleGroup
 * caches the topic, its width and the lock flag in setRoom, and then places, sizes and paints from
 * that cache. SpaceActions lays out the people stack and the share, web, search and more buttons
 * in one row. It keeps the last room for the more menu and resets its texts whenever the prefs'
 * copy changes.
 */
#include "Tarnu/Space/SpaceTopBar.h"

#include "Tarnu/Hub.h"
#include "Tarnu/Kit/AvatarStack.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/SpaceGlyph.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Opener.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/Tooltip.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Shared/SpaceMenu.h"
#include "Tarnu/SpaceCommands.h"
#include "Tarnu/Symbols.h"
#include "TarnuCore/Records/Room.h"
#include "TarnuCore/TextBudget.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace tarnu {

namespace SpaceTopBarLogic {

namespace {
QString spacePath(const QString &spaceId)
{
    // Example: id "abc" gives "spaces/abc", the same path for the copied link and the opened page.
    return QStringLiteral("spaces/") + spaceId;
}
} // namespace

void copySpaceLink(const QString &spaceId, const Objects &objects)
{
    copyLink(spacePath(spaceId), objects);
}

void openSpaceOnWeb(const QString &spaceId)
{
    Opener::openOwn(siteLink(Links::site(), spacePath(spaceId)));
}

MenuItems moreItems(
    const JSON &room, const QString &spaceId, const Objects &objects, const QList<JSON> &cards)
{
    // Without prefs a default Copy supplies the titles, so the menu can still be built.
    const Copy copy = objects.prefs ? objects.prefs->copy() : Copy();
    MenuItems items;
    if (Room::canEdit(room)) {
        // The item holds a guarded pointer, so choosing it after the commands object is gone does
        // nothing.
        QPointer<SpaceCommands> target(objects.spaceCommands);
        items << MenuItem(copy[u"t.space.newIdea"],
            [target] {
                if (target)
                    target->send(SpaceCommand::newIdea);
            },
            {.symbol = QStringLiteral("plus.rectangle"), .shortcut = QStringLiteral("⇧⌘N")});
        items << MenuItem::divider();
    }
    // Each item captures the id and objects by value and so stays usable after this call returns.
    items << MenuItem(copy[u"mac.copyLink"], [spaceId, objects] { copySpaceLink(spaceId, objects); },
        {.symbol = QStringLiteral("link")});
    items << MenuItem(
        copy[u"mac.openOnWeb"], [spaceId] { openSpaceOnWeb(spaceId); }, {.symbol = QStringLiteral("safari")});
    const auto card
        = std::find_if(cards.begin(), cards.end(), [&spaceId](const JSON &c) { return c.id() == spaceId; });
    // A space missing from the cards gets only the items above, with no trailing divider.
    if (card == cards.end())
        return items;
    // The screen is open already, and its own link items stand above.
    const QStringList left {
        copy[u"t.commandPalette.openSpace"], copy[u"mac.copyLink"], copy[u"mac.openOnWeb"]};
    items << MenuItem::divider();
    // Space-menu items are dropped by title: any item whose title equals the open-space, copy-link
    // or open-on-web text, so these actions are not listed twice.
    for (const MenuItem &item : spaceMenuItems(*card, objects))
        if (!left.contains(item.title))
            items << item;
    return items;
}

} // namespace SpaceTopBarLogic

// ---- SpaceTitleGroup ------------------------------------------------------------------------------

SpaceTitleGroup::SpaceTitleGroup(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("spaceTitle"));
    // Clicks and hovers pass through to the bar, which moves the window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(24);
    // 160 wide, as in sizeHint's unknown state, so the slot does not change size when the room
    // arrives.
    m_skeleton = new Skeleton(160, 12, 5, this);
    m_glyph = new SpaceGlyph(QString(), false, kGlyph, this);
    m_glyph->hide();
    Kit::follow(this, [this] { place(); });
}

void SpaceTitleGroup::setRoom(const std::optional<JSON> &room)
{
    // Loading (no value) and no access (null) both leave the title unknown.
    const bool known = room && !room->isNull();
    // The topic is the user's text: no more of it than one line can show reaches the layout.
    const QString topic = known ? TextBudget::line(Room::topic(*room)) : QString();
    const bool locked = known && Room::isLocked(*room);
    // Set before the early return, so the children match `known` on every call.
    m_skeleton->setVisible(!known);
    m_glyph->setVisible(known);
    if (known == m_known && topic == m_topic && locked == m_locked)
        return;
    m_known = known;
    m_topic = topic;
    m_locked = locked;
    // Cached for sizeHint and paintEvent.
    m_topicWidth = tarnu::metrics(Style::topBarTitle).horizontalAdvance(m_topic);
    m_glyph->setName(topic);
    setAccessibleName(topic);
    place();
    updateGeometry();
    update();
}

QSize SpaceTitleGroup::sizeHint() const
{
    if (!m_known)
        return {160, 24};
    qreal w = kGlyph + kSpacing + m_topicWidth;
    if (m_locked)
        w += kSpacing + Symbols::boxSide(kLockSize);
    // Rounding up keeps a width such as 128.4 from clipping the last pixel of text.
    return {int(std::ceil(w)), 24};
}

void SpaceTitleGroup::place()
{
    const bool rtl = isRightToLeft();
    const QSize s = m_skeleton->sizeHint();
    m_skeleton->setGeometry(
        rtl ? width() - s.width() : 0, (height() - s.height()) / 2, s.width(), s.height());
    const int side = int(kGlyph);
    m_glyph->setGeometry(rtl ? width() - side : 0, (height() - side) / 2, side, side);
}

void SpaceTitleGroup::resizeEvent(QResizeEvent *)
{
    place();
}

void SpaceTitleGroup::paintEvent(QPaintEvent *)
{
    if (!m_known)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool rtl = isRightToLeft();
    const qreal w = width();
    const qreal h = height();
    const QFont font = tarnu::font(Style::topBarTitle);
    const qreal lockSide = m_locked ? Symbols::boxSide(kLockSize) : 0;
    const qreal x = kGlyph + kSpacing;
    // With a width of 100 and a lock, the text gets 100 - 28 - 8 - box side; if that goes below
    // zero it becomes zero.
    const qreal room = std::max<qreal>(0, w - x - (m_locked ? kSpacing + lockSide : 0));
    // One pixel of slack over the measured width; a long topic is cut to the space that is left.
    const qreal titleWidth = std::min(room, m_topicWidth + 1);
    m_line.paint(p, Paint::mirrored(QRectF(x, 0, titleWidth, h), w, rtl), m_topic, font,
        Kit::color(&ColorScheme::ink), rtl);
    if (m_locked) {
        // The lock starts after the drawn title, then is mirrored along with it for right-to-left.
        const QRectF box(x + titleWidth + kSpacing, (h - lockSide) / 2, lockSide, lockSide);
        Symbols::paint(p, Paint::mirrored(box, w, rtl), QStringLiteral("lock.fill"), kLockSize,
            Kit::color(&ColorScheme::inkFaint));
    }
}

// ---- SpaceActions ---------------------------------------------------------------------------------

SpaceActions::SpaceActions(QString spaceId, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_spaceId(std::move(spaceId))
    , m_objects(objects)
{
    setObjectName(QStringLiteral("spaceActions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_people = new AvatarStack({}, 22, this);
    row->addWidget(m_people, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    m_share = new TarnuButton(QString(), QStringLiteral("link"), TarnuButton::Kind::soft, true, this);
    // The id is copied so the button lambdas do not touch `this`.
    const QString id = m_spaceId;
    connect(m_share, &QAbstractButton::clicked, this,
        [id, objects = m_objects] { SpaceTopBarLogic::copySpaceLink(id, objects); });
    row->addWidget(m_share, 0, Qt::AlignVCenter);
    m_web = new IconButton(
        QStringLiteral("safari"), QString(), std::nullopt, 28, false,
        [id] { SpaceTopBarLogic::openSpaceOnWeb(id); }, this);
    row->addWidget(m_web, 0, Qt::AlignVCenter);
    // Guarded, so the search button does nothing once the router is destroyed.
    QPointer<Router> router(m_objects.router);
    m_search = new IconButton(
        QStringLiteral("magnifyingglass"), QString(), QStringLiteral("⌘K"), 28, false,
        [router] {
            if (router)
                router->setModal(Modal::palette());
        },
        this);
    row->addWidget(m_search, 0, Qt::AlignVCenter);
    m_more = new IconButton(QStringLiteral("ellipsis"), QString(), std::nullopt, 28, false, {}, this);
    // Items come through a callback over the current m_room and the hub's cards, not a list fixed
    // at construction.
    MenuButton::attach(m_more, [this] { return moreItems(); });
    row->addWidget(m_more, 0, Qt::AlignVCenter);
    // With no prefs there is no language signal; retext then uses a default Copy just once.
    if (m_objects.prefs)
        connect(m_objects.prefs, &Prefs::copyChanged, this, &SpaceActions::retext);
    // Run once here, so the buttons have texts before any language change.
    retext();
}

void SpaceActions::setRoom(const JSON &room)
{
    m_room = room;
    const JSON people = Room::participants(room);
    // The participants value is copied into a list for the stack.
    m_people->setPeople(QList<JSON>(people.begin(), people.end()));
    // The stack is hidden when it ends up with no avatars, so an empty room leaves no gap in the
    // row.
    m_people->setVisible(!m_people->avatars().isEmpty());
}

MenuItems SpaceActions::moreItems() const
{
    // Without a hub the card list is empty, and the menu stops after open-on-web.
    const QList<JSON> cards = m_objects.hub ? m_objects.hub->cards() : QList<JSON>();
    return SpaceTopBarLogic::moreItems(m_room, m_spaceId, m_objects, cards);
}

void SpaceActions::retext()
{
    const Copy copy = m_objects.prefs ? m_objects.prefs->copy() : Copy();
    m_share->setText(copy[u"t.space.share"]);
    tip(m_share, copy[u"mac.copyLink"]);
    m_share->setAccessibleDescription(copy[u"mac.copyLink"]);
    m_web->setHelp(copy[u"mac.openOnWeb"]);
    m_search->setHelp(copy[u"t.shell.search"]);
    m_more->setHelp(copy[u"t.space.more"]);
    m_more->setAccessibleDescription(copy[u"mac.a11y.opensMenu"]);
}

} // namespace tarnu
