/*
 * Shows the leading slot of the space screen's top bar: a placeholder Skeleton while the room is
 * unknown, and once it is known a SpaceGlyph, the topic text and, for a locked room, a lock
 * symbol. setRoom is the only way state gets in: it caches the topic, its measured width and the
 * lock flag, then repositions, resizes and repaints. sizeHint, place and paintEvent all read that
 * cached state. place puts both children at the leading edge, and paintEvent draws the text and
 * lock after the glyph, mirrored for right-to-left layouts.
 */
#include "Tarnu/Space/SpaceTitleGroup.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/SpaceGlyph.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Paint/Direction.h"
#include "TarnuCore/Records/Room.h"
#include "TarnuCore/TextBudget.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarnu {

SpaceTitleGroup::SpaceTitleGroup(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("spaceTitle"));
    // Clicks and hovers pass through to the bar, which moves the window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(24);
    // The 160 width matches sizeHint's width for the unknown state, so the slot keeps its size
    // while loading.
    m_skeleton = new Skeleton({.width = 160, .height = 12, .radius = 5}, this);
    m_glyph = new SpaceGlyph(QString(), {.side = kGlyph}, this);
    m_glyph->hide();
    Kit::follow(this, [this] { place(); });
}

void SpaceTitleGroup::setRoom(const std::optional<JSON> &room)
{
    // Both a missing value and a null JSON count as unknown, so each shows the skeleton and paints
    // no text.
    const bool known = room && !room->isNull();
    // The topic is the user's text: no more of it than one line can show reaches the layout.
    const QString topic = known ? TextBudget::line(Room::topic(*room)) : QString();
    const bool locked = known && Room::isLocked(*room);
    // Visibility is set before the early return, so the children always follow `known` even when
    // nothing else changed.
    m_skeleton->setVisible(!known);
    m_glyph->setVisible(known);
    if (known == m_known && topic == m_topic && locked == m_locked)
        return;
    m_known = known;
    m_topic = topic;
    m_locked = locked;
    // Measured once here, so sizeHint and paintEvent reuse the width instead of measuring on every
    // call.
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
    // Example: a topic 100 wide gives 20 + 8 + 100 = 128, and a lock adds 8 more plus the box side
    // for size 10.
    qreal w = kGlyph + kSpacing + m_topicWidth;
    if (m_locked)
        w += kSpacing + Symbols::boxSide(kLockSize);
    // Rounding up keeps a fractional width such as 128.4 from clipping the text; it becomes 129.
    return {int(std::ceil(w)), 24};
}

void SpaceTitleGroup::place()
{
    const bool rtl = isRightToLeft();
    const QSize s = m_skeleton->sizeHint();
    m_skeleton->setGeometry(
        rtl ? width() - s.width() : 0, (height() - s.height()) / 2, s.width(), s.height());
    const int side = int(kGlyph);
    // The glyph is centred vertically: (24 - 20) / 2 = 2.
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
    // Clamped at zero, so a slot narrower than the glyph and lock never gives a negative text
    // rect.
    const qreal room = std::max<qreal>(0, w - x - (m_locked ? kSpacing + lockSide : 0));
    const qreal titleWidth = std::min(room, m_topicWidth + 1);
    m_line.paint(p, Paint::mirrored(QRectF(x, 0, titleWidth, h), w, rtl), m_topic, font,
        Kit::color(&ColorScheme::ink), rtl);
    if (m_locked) {
        // The lock follows the width the title actually got, not the slot's end, so it sits right
        // after short names.
        const QRectF box(x + titleWidth + kSpacing, (h - lockSide) / 2, lockSide, lockSide);
        Symbols::paint(p, Paint::mirrored(box, w, rtl), QStringLiteral("lock.fill"), kLockSize,
            Kit::color(&ColorScheme::inkFaint));
    }
}

} // namespace tarnu
