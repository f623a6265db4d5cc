// Small layout helpers the gallery's pages share.
#pragma once

#include <QWidget>

#include <initializer_list>

namespace tarnu::gallery {

// A row of widgets, leading-aligned, `gap` apart.
QWidget *row(std::initializer_list<QWidget *> items, int gap = 10, Qt::Alignment align = Qt::AlignVCenter);

// A column of widgets, `gap` apart.
QWidget *column(std::initializer_list<QWidget *> items, int gap = 10);

} // namespace tarnu::gallery
