// The add button under an idea's comment composer and the small menu of block kinds it opens;
// choosing a kind opens the add-block sheet for it through the router's modal.
#pragma once

#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>

namespace tarnu {

class Copy;

namespace AddBlock {

// Whether the decision kind is offered: only to the host of a space that is not in the trash.
bool offersDecision(const JSON &room);
// The kinds the menu offers in this room, in menu order: poll, checklist, the decision when
// offered, link.
QList<NewBlockKind> menuKinds(const JSON &room);
// One item per offered kind, titled from `copy`; choosing one sets the router's modal to the
// add-block sheet of that kind for `ideaId` and sends nothing.
MenuItems menuItems(const JSON &room, const QString &ideaId, const Copy &copy, Router *router);

} // namespace AddBlock

class AddBlockMenu final : public TarnuButton {
    Q_OBJECT
public:
    // The menu's least width; the menu panel may still be wider.
    static constexpr double kMenuWidth = 190;

    AddBlockMenu(const JSON &room, const QString &ideaId, const Objects &objects, QWidget *parent = nullptr);

    const JSON &room() const { return m_room; }
    // A live change of the room (role, trash): the next menu follows it.
    void setRoom(const JSON &room) { m_room = room; }
    const QString &ideaId() const { return m_ideaId; }

    // The items for this room, titled in the current language.
    MenuItems items() const;
    // Opens the menu against the button.
    void open();

private:
    void refreshTexts();

    JSON m_room;
    QString m_ideaId;
    Objects m_objects;
};

} // namespace tarnu
