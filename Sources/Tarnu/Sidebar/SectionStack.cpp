/*
 * Stacks its items top to bottom at its full width with kSpacing between them, and sizes itself to
 * their total height. When setItems runs animated on a visible stack, one motion value going from
 * 0 to 1 drives both the slide of kept items from their old y to the new one and the fade-in of
 * new items. place reads that value on every step. settle ends any animation by jumping to 1 and
 * removing the fade effects.
 */
#include "Tarnu/Sidebar/SectionStack.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tarnu {

SectionStack::SectionStack(QWidget *parent)
    : QWidget(parent)
    , m_motion(1)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_motion.setTolerance(0.002);
    m_motion.setOnStep([this] { place(); });
    m_motion.setOnFinished([this] { settle(); });
}

void SectionStack::setItems(const QList<QWidget *> &items, Animate animated)
{
    // Any running animation is finished first, so m_from and m_fading only ever hold the current
    // change.
    settle();
    const QSet<QWidget *> kept(items.cbegin(), items.cend());
    const QSet<QWidget *> before(m_items.cbegin(), m_items.cend());
    for (QWidget *old : std::as_const(m_items)) {
        // Only dropped items still parented here are hidden; one moved to another parent is left
        // as it is.
        if (!kept.contains(old) && old->parentWidget() == this)
            old->hide();
    }
    m_items = items;
    if (animated == Animate::Yes && isVisible()) {
        for (QWidget *item : std::as_const(m_items)) {
            if (before.contains(item)) {
                // A kept item remembers its current y as the start of its slide; a new item starts
                // invisible.
                m_from.insert(item, item->y());
            } else {
                auto *fade = new QGraphicsOpacityEffect(item);
                fade->setOpacity(0);
                item->setGraphicsEffect(fade);
                m_fading.append(item);
            }
        }
        m_motion.jump(0);
        m_motion.animate(1);
    }
    place();
    for (QWidget *item : std::as_const(m_items)) {
        if (item->isHidden())
            item->show();
    }
}

void SectionStack::settle()
{
    m_motion.jump(1);
    m_from.clear();
    for (const QPointer<QWidget> &item : std::as_const(m_fading)) {
        if (item)
            item->setGraphicsEffect(nullptr);
    }
    m_fading.clear();
    place();
}

int SectionStack::heightOf(QWidget *item, int width) const
{
    // A fixed height needs no measuring. Otherwise the widget's height for this width is used,
    // then its layout's, then its size hint.
    if (item->minimumHeight() == item->maximumHeight())
        return item->minimumHeight();
    if (item->hasHeightForWidth())
        return item->heightForWidth(width);
    if (QLayout *layout = item->layout(); layout && layout->hasHeightForWidth())
        return layout->totalHeightForWidth(width);
    return item->sizeHint().height();
}

void SectionStack::place()
{
    const int w = width();
    const double progress = m_motion.value();
    int y = 0;
    int bottom = 0; // rows still sliding keep the stack tall enough to show them
    for (QWidget *item : std::as_const(m_items)) {
        const int h = heightOf(item, w);
        int top = y;
        if (const auto from = m_from.constFind(item); from != m_from.cend())
            top = int(std::lround(*from + (y - *from) * progress));
        const QRect r(0, top, w, h);
        bottom = std::max(bottom, r.bottom() + 1);
        if (item->geometry() != r)
            item->setGeometry(r);
        y += h + kSpacing;
    }
    for (const QPointer<QWidget> &item : std::as_const(m_fading)) {
        if (item)
            static_cast<QGraphicsOpacityEffect *>(item->graphicsEffect())
                ->setOpacity(std::clamp(progress, 0.0, 1.0));
    }
    // The stack is as tall as the last row's end (y minus the trailing spacing), or the lowest
    // sliding row if that reaches further down; with no items it is 0.
    const int total = std::max(m_items.isEmpty() ? 0 : y - kSpacing, bottom);
    if (total != m_height) {
        m_height = total;
        // The size policy is Fixed vertically, so the fixed height is what the parent layout gets.
        setFixedHeight(total);
        updateGeometry();
    }
}

QSize SectionStack::sizeHint() const
{
    return {0, m_height};
}

void SectionStack::resizeEvent(QResizeEvent *)
{
    place();
}

} // namespace tarnu
