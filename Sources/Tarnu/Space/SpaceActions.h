// The trailing slot of the space screen's top bar: the space's people, the share, open-on-web and
// search buttons and the more menu, which joins the screen's own items to the space menu.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/JSON/JSON.h"

#include <QWidget>

namespace tarnu {

class AvatarStack;
class IconButton;
class TarnuButton;

// The screen shows it only while the room is present and not null.
class SpaceActions final : public QWidget {
    Q_OBJECT
public:
    SpaceActions(QString spaceId, const Objects &objects, QWidget *parent = nullptr);

    void setRoom(const JSON &room);
    // The more menu's items for the room now.
    MenuItems moreItems() const;

    AvatarStack *people() const { return m_people; }
    TarnuButton *shareButton() const { return m_share; }
    IconButton *searchButton() const { return m_search; }
    IconButton *moreButton() const { return m_more; }

private:
    void retext();

    QString m_spaceId;
    Objects m_objects;
    JSON m_room;
    AvatarStack *m_people;
    TarnuButton *m_share;
    IconButton *m_web;
    IconButton *m_search;
    IconButton *m_more;
};

} // namespace tarnu
