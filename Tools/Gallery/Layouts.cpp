/*
 * Two helpers wrap the given widgets in a new margin-free box layout, horizontal or vertical, with
 * `gap` spacing between them; the caller takes the returned widget.
 */
#include "Layouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnu::gallery {

QWidget *row(std::initializer_list<QWidget *> items, int gap, Qt::Alignment align)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(gap);
    for (QWidget *i : items)
        l->addWidget(i, 0, align);
    // The trailing stretch takes any spare width, so the items keep their natural size at the
    // leading edge.
    l->addStretch(1);
    return w;
}

QWidget *column(std::initializer_list<QWidget *> items, int gap)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(gap);
    for (QWidget *i : items)
        l->addWidget(i);
    return w;
}

} // namespace tarnu::gallery
