/*
 * A SpaceTile is a clickable card built from one JSON space card. The constructor lays out the
 * title, pin, unread dot, status strip, avatars and caption, and refreshTexts fills them all from
 * Today::readTile. setCard replaces the card and refreshes only when it differs; otherwise it
 * renews the caption alone when that caption is a relative time. Hovering drives the m_lift tween,
 * and each step repaints the card and emits lifted so the grid can redraw the shadow beneath it.
 * Heights per width are cached until the texts change. StatusStrip draws one capsule per shown
 * status, sharing its width evenly.
 */
#include "Tarnu/Today/SpaceTile.h"

#include "Tarnu/Base/Clock.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "Tarnu/Kit/AvatarStack.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/SymbolView.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Shared/SpaceMenu.h"
#include "Tarnu/Today/TodayModel.h"

namespace tarnu {

namespace {

// The unread mark: a 7-point accent dot with 6 points above it.
class UnreadDot final : public QWidget {
public:
    UnreadDot()
    {
        setFixedSize(7, 13);
        // Hover and clicks pass through the dot to the tile beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::color(&ColorScheme::accent));
        p.drawEllipse(QRectF(0, 6, 7, 7));
    }
};

} // namespace

// ---- StatusStrip --------------------------------------------------------------------------------

StatusStrip::StatusStrip(QWidget *parent)
    : QWidget(parent)
{
    // Fixed at 4 high and free to stretch sideways, so the strip always spans the tile's inner
    // width.
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Kit::follow(this);
}

void StatusStrip::setStatuses(const QStringList &statuses)
{
    QStringList shown = Today::stripStatuses(statuses);
    // An unchanged list skips the repaint.
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    update();
}

QRectF StatusStrip::segmentRect(int i) const
{
    const int n = int(m_shown.size());
    if (i < 0 || i >= n)
        return {};
    // The n−1 gaps come off the width first and the rest is split evenly, clamped at 0 when the
    // gaps alone overflow. For example, width 100 with 3 statuses gives (100 − 2×2) / 3 = 32, so
    // segments start at x 0, 34 and 68.
    const qreal w = std::max<qreal>(0, (width() - kGap * (n - 1)) / n);
    const QRectF r(i * (w + kGap), 0, w, kHeight);
    // In a right-to-left layout the rectangle is flipped within the width, so the first status is
    // drawn at the right edge.
    return Paint::mirrored(r, width(), isRightToLeft());
}

void StatusStrip::paintEvent(QPaintEvent *)
{
    //  (decided)(decided)(discussing)(open)(parked) …   capsules 4 high, 2 apart, first 24
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_shown.size(); ++i) {
        // Each capsule's colour is picked by the status's exact text.
        p.setBrush(Kit::color(Today::stripColor(m_shown.at(i))));
        p.drawPath(Paint::capsule(segmentRect(i)));
    }
}

// ---- SpaceTile ---------------------------------------------------------------------------------

SpaceTile::SpaceTile(const JSON &card, const Objects &objects, QWidget *parent)
    : QAbstractButton(parent)
    , m_objects(objects)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Kit::follow(this);

    auto *column = new QVBoxLayout(this);
    // Every margin is the lift outset plus the padding: 2 + 16 = 18. The outset keeps the grown
    // card inside the widget.
    const int m = kOutset + int(kPadding);
    column->setContentsMargins(m, m, m, m);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_title = new Txt(QString(), Style::title);
    m_title->setMaximumLines(2);
    top->addWidget(m_title, 1);
    // The pin and the dot are top-aligned so they stay beside the first line of a two-line title.
    m_pin = new SymbolView(QStringLiteral("pin.fill"), {.size = 10, .color = &ColorScheme::inkFaint});
    top->addWidget(m_pin, 0, Qt::AlignTop);
    m_dot = new UnreadDot;
    top->addWidget(m_dot, 0, Qt::AlignTop);
    column->addLayout(top);
    // The stretch pushes the strip and the bottom row down when the grid makes the tile taller
    // than its content.
    column->addStretch(1);

    m_strip = new StatusStrip;
    column->addWidget(m_strip);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_people = new AvatarStack({}, {.diameter = 20});
    bottom->addWidget(m_people, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    m_caption = new Txt(QString(), Style::mutedCaption);
    m_caption->setMaximumLines(1);
    bottom->addWidget(m_caption, 0, Qt::AlignVCenter);
    column->addLayout(bottom);

    // These children ignore the mouse, so presses and hover land on the button itself rather than
    // on a child.
    for (QWidget *child : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_pin),
             static_cast<QWidget *>(m_people), static_cast<QWidget *>(m_caption)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The lift is the tile's own look, the same with reduced motion.
    m_lift.setOnStep([this] {
        update();
        Q_EMIT lifted();
    });
    connect(this, &QAbstractButton::clicked, this, &SpaceTile::open);
    // Opening the menu marks this tile and clears the mark on the next close through a one-shot
    // connection. That way menuOpen reports only a menu opened from here. The items are built from
    // the card as it is at the moment the menu opens.
    tarnuContextMenu(this, [this] {
        m_menuOpened = true;
        connect(
            m_objects.menus, &MenuController::closed, this, [this] { m_menuOpened = false; },
            Qt::SingleShotConnection);
        return spaceMenuItems(m_card, m_objects);
    });
    // A change of language rewrites every text on the tile.
    connect(m_objects.prefs, &Prefs::copyChanged, this, &SpaceTile::refreshTexts);

    // The card is stored only after every child exists, because refreshTexts writes into all of
    // them.
    m_card = card;
    refreshTexts();
}

bool SpaceTile::setCard(const JSON &card)
{
    if (card == m_card) {
        // Only a relative time moves on with the clock; a count of decided ideas stays as it is.
        if (m_captionFollowsClock)
            refreshCaption();
        return false;
    }
    // Assigning the new card first matters: refreshTexts reads m_card rather than its argument.
    m_card = card;
    refreshTexts();
    return true;
}

void SpaceTile::refreshTexts()
{
    const Today::Tile tile = Today::readTile(m_card);
    m_title->setUserText(tile.topic);
    m_pin->setVisible(tile.pinned);
    m_dot->setVisible(tile.unread);
    m_strip->setStatuses(tile.statuses);
    // With no statuses the strip is hidden, so the layout gives its row to the stretch.
    m_strip->setVisible(!tile.statuses.isEmpty());
    m_people->setPeople(tile.people);
    setAccessibleName(tile.topic);
    refreshCaption();
    // New texts can wrap differently, so cached heights are dropped, and updateGeometry asks the
    // layout to measure again.
    m_heights.clear();
    updateGeometry();
}

void SpaceTile::refreshCaption()
{
    const QDateTime now = m_objects.clock->wallNow();
    const Today::Tile tile = Today::readTile(m_card);
    // The caption follows the clock only when there are no statuses. With any status it is a
    // count, which a new minute cannot change.
    m_captionFollowsClock = tile.total() == 0;
    m_caption->setText(Today::tileCaption(tile, m_objects.prefs->copy(), now));
    // Screen readers get the caption as the description.
    setAccessibleDescription(m_caption->text());
}

bool SpaceTile::menuOpen() const
{
    // Both conditions must hold: the last menu opened came from this tile, and some menu is on
    // screen now.
    return m_menuOpened && MenuController::isOpen();
}

QRectF SpaceTile::cardRect() const
{
    // For example, a 264×112 widget gives a card at (2, 2) sized 260×108.
    return QRectF(rect()).adjusted(kOutset, kOutset, -kOutset, -kOutset);
}

int SpaceTile::heightForWidth(int width) const
{
    auto found = m_heights.constFind(width);
    if (found != m_heights.constEnd())
        return *found;
    // The height is at least 108 + 2×2 = 112; beyond that, the layout's own height for this width.
    // The result is cached under that width.
    const int height = std::max(int(kMinHeight) + 2 * kOutset, layout()->totalHeightForWidth(width));
    m_heights.insert(width, height);
    return height;
}

QSize SpaceTile::sizeHint() const
{
    // The preferred width is 260, with whatever height the content needs at that width.
    return {260, heightForWidth(260)};
}

void SpaceTile::paintEvent(QPaintEvent *)
{
    //  ╭──────────────────────────╮  raised, radius 16; 1-pt border line → lineMid with the lift
    //  │ topic              📌 •  │  scaled 1 → 1.005 about the centre with the lift
    //  │ ▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬  │  (the grid draws the shadow under it)
    //  │ ◯◯◯           caption    │
    //  ╰──────────────────────────╯
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_lift.value();
    QRectF card = cardRect();
    // The scale runs from 1 at rest to 1.005 at full lift. A 260-wide card grows to 261.3, 0.65
    // each side, which stays within the 2-point outset.
    const qreal scale = 1 + (kLiftScale - 1) * t;
    const QPointF centre = card.center();
    // The card is rebuilt around the same centre, so it grows evenly in every direction.
    card = QRectF(centre.x() - card.width() * scale / 2, centre.y() - card.height() * scale / 2,
        card.width() * scale, card.height() * scale);
    Paint::fillContinuous(p, card, Tokens::Radius::xl, Kit::color(&ColorScheme::raised));
    Paint::strokeInside(p, card, Tokens::Radius::xl, 1,
        Paint::mix(Kit::color(&ColorScheme::line), Kit::color(&ColorScheme::lineMid), t));
    // The focus ring is drawn only for keyboard focus, 1 point outside the card and 2 wide.
    if (m_keyboardFocus && hasFocus())
        Paint::strokeInside(p, card.adjusted(-1, -1, 1, 1), Tokens::Radius::xl + 1, 2, Kit::colors().focus());
}

bool SpaceTile::hitButton(const QPoint &pos) const
{
    // Presses in the outset margin around the card do not count as clicks.
    return cardRect().contains(pos);
}

void SpaceTile::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    setHover(true);
}

void SpaceTile::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    setHover(false);
}

void SpaceTile::focusInEvent(QFocusEvent *e)
{
    QAbstractButton::focusInEvent(e);
    // Only Tab and Backtab count as keyboard focus; focus from a mouse press draws no ring.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
}

void SpaceTile::focusOutEvent(QFocusEvent *e)
{
    QAbstractButton::focusOutEvent(e);
    m_keyboardFocus = false;
    update();
}

void SpaceTile::setHover(bool hover)
{
    // Repeated enter or leave events leave a running animation alone.
    if (hover == m_hover)
        return;
    m_hover = hover;
    // The lift heads to 1 on enter and back to 0 on leave, easing out over the fast duration.
    m_lift.animate(hover ? 1 : 0, Tokens::Duration::fast, Ease::Out, Reduce::Always);
}

void SpaceTile::open()
{
    // A card whose id is not a text names no space to open.
    const JSON card = m_card;
    // Any one of the three keys holding a string is enough to count the card as named.
    bool named = false;
    for (const char *member : {"_id", "id", "key"}) {
        if (card[member].isString()) {
            named = true;
            break;
        }
    }
    if (!named)
        return;
    // Any idea focus is cleared first, so the space opens without jumping to an idea.
    m_objects.router->setFocusIdea(std::nullopt);
    m_objects.router->go(Destination::space(card.id()));
}

} // namespace tarnu
