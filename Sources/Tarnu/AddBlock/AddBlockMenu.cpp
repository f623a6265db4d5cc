/*
 * Builds the add button's menu of block kinds. Free functions decide which kinds a room offers and
 * turn each into an item that sets the router's modal. The button rebuilds those items from the
 * current room and language on every click, then hands them to the menu controller. Its own title
 * and reader texts are redone whenever the copy changes.
 */
#include "Tarnu/AddBlock/AddBlockMenu.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/MenuController.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/Records/Room.h"

#include <QPointer>

namespace tarnu {

namespace AddBlock {

bool offersDecision(const JSON &room)
{
    return Room::role(room) == QStringLiteral("host") && !Room::isTrashed(room);
}

QList<NewBlockKind> menuKinds(const JSON &room)
{
    // Poll and checklist always lead and link always ends; the decision comes third only when
    // offered, so a host's untrashed space shows four kinds and any other room three.
    QList<NewBlockKind> kinds {NewBlockKind::poll, NewBlockKind::checklist};
    if (offersDecision(room))
        kinds << NewBlockKind::highlight;
    kinds << NewBlockKind::link;
    return kinds;
}

MenuItems menuItems(const JSON &room, const QString &ideaId, const Copy &copy, Router *router)
{
    MenuItems items;
    // Held weakly: an item chosen after the router is gone does nothing.
    const QPointer<Router> target(router);
    for (NewBlockKind kind : menuKinds(room)) {
        items << MenuItem(copy[titleKey(kind)],
            [target, kind, ideaId] {
                if (target)
                    target->setModal(Modal::addBlock(kind, ideaId));
            },
            {.symbol = symbolName(kind)});
    }
    return items;
}

} // namespace AddBlock

AddBlockMenu::AddBlockMenu(const JSON &room, const QString &ideaId, const Objects &objects, QWidget *parent)
    : TarnuButton(QString(), QStringLiteral("plus"), Kind::soft, Size::compact, parent)
    , m_room(room)
    , m_ideaId(ideaId)
    , m_objects(objects)
{
    setObjectName(QStringLiteral("addBlockMenu"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &AddBlockMenu::open);
    Accessible::setOpensMenu(this);
    connect(m_objects.prefs, &Prefs::copyChanged, this, &AddBlockMenu::refreshTexts);
    // Called once here as well, so the button has its texts before the first change of language.
    refreshTexts();
}

MenuItems AddBlockMenu::items() const
{
    // Titles are read now, so a change of language shows in the next menu.
    const Copy copy = m_objects.prefs->copy();
    return AddBlock::menuItems(m_room, m_ideaId, copy, m_objects.router);
}

void AddBlockMenu::open()
{
    m_objects.menus->show(items(), this, kMenuWidth);
}

void AddBlockMenu::refreshTexts()
{
    const QString title = m_objects.prefs->copy()[u"ui.inserter.title"];
    setText(title);
    setAccessibleName(title);
    // Said in words too: this desktop's readers are not told of the has-popup state.
    setAccessibleDescription(m_objects.prefs->copy()[u"mac.a11y.opensMenu"]);
    updateGeometry();
}

} // namespace tarnu
