// The two slots of the space screen's top bar: at the start the space's glyph, name and lock
// mark (a placeholder bar while the room loads); at the end its people, the share, open-on-web
// and search buttons and the more menu, which joins the screen's own items to the space menu.
#pragma once

#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Objects.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace tarnu {

class AvatarStack;
class IconButton;
class Router;
class Skeleton;
class SpaceGlyph;
class TarnuButton;

namespace SpaceTopBarLogic {

// The more menu of space `spaceId`: for editors the new-idea item and a divider, then copy link
// and open on web, then (when `cards` holds the space) a divider and the space menu's items
// other than its open and link items.
MenuItems moreItems(
    const JSON &room, const QString &spaceId, const Objects &objects, const QList<JSON> &cards);

// Copies the space's web link (with its toast) / opens it in the browser.
void copySpaceLink(const QString &spaceId, const Objects &objects);
void openSpaceOnWeb(const QString &spaceId);

} // namespace SpaceTopBarLogic

// The leading slot. The name is the space's own text, drawn in its own direction.
class SpaceTitleGroup final : public QWidget {
    Q_OBJECT
public:
    explicit SpaceTitleGroup(QWidget *parent = nullptr);

    // The room value as the screen has it: none while loading, null without access.
    void setRoom(const std::optional<JSON> &room);
    bool known() const { return m_known; }
    bool locked() const { return m_locked; }
    // The topic as shown and read out: what one line of it can ever show.
    const QString &topic() const { return m_topic; }
    Skeleton *skeleton() const { return m_skeleton; }

    QSize sizeHint() const override;

    static constexpr qreal kGlyph = 20;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kLockSize = 10;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void place();

    Skeleton *m_skeleton;
    SpaceGlyph *m_glyph;
    bool m_known = false;
    bool m_locked = false;
    QString m_topic; // a line's worth of the room's topic (TextBudget)
    qreal m_topicWidth = 0;
    UserTexts::ShapedLine m_line;
};

// The trailing slot; the screen shows it only while the room is present and not null.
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
