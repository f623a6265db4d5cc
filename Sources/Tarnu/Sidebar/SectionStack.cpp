#include "Tarnu/Sidebar/SectionStack.h"

#include <QLayout>
#include <QSet>

namespace tarnu {

SectionStack::SectionStack(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SectionStack::setItems(const QList<QWidget *> &items)
{
    const QSet<QWidget *> kept(items.cbegin(), items.cend());
    for (QWidget *old : std::as_const(m_items)) {
        if (!kept.contains(old) && old->parentWidget() == this)
            old->hide();
    }
    m_items = items;
    place();
    for (QWidget *item : std::as_const(m_items)) {
        if (item->isHidden())
            item->show();
    }
}

int SectionStack::heightOf(QWidget *item, int width) const
{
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
    int y = 0;
    for (QWidget *item : std::as_const(m_items)) {
        const int h = heightOf(item, w);
        const QRect r(0, y, w, h);
        if (item->geometry() != r)
            item->setGeometry(r);
        y += h + kSpacing;
    }
    const int total = m_items.isEmpty() ? 0 : y - kSpacing;
    if (total != m_height) {
        m_height = total;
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
