// Where Tab stops: the widgets the keyboard reaches with Tab, and their reading order.
#pragma once

#include <QList>
#include <Qt>

class QWidget;

namespace tarnu::TabStops {

// A widget that Tab stops at, as Qt's own focus chain takes it: shown, enabled, taking the
// keyboard by Tab, and not handing it on to another widget.
bool isStop(const QWidget *w);

// The stops inside `root` in reading order: by lines from the top, each line from the interface's
// leading edge. A stop whose top lies above the middle of a line's first stop reads on that line.
QList<QWidget *> inReadingOrder(QWidget *root);

// The stops inside `root` in the order of the window's focus chain.
QList<QWidget *> inChainOrder(QWidget *root);

// The first stop outside `root` that the window's focus chain reaches from `root` forwards (or
// backwards); null when there is none.
QWidget *beyond(QWidget *root, bool next);

// Gives `to` the keyboard, with its focus ring when `ring` (the keyboard came by keys to the
// place it leaves), without one otherwise.
void give(QWidget *to, bool ring);

// Whether the keyboard is on `w` with its ring showing, as `give` hands it on.
bool ringOn(const QWidget *w);

// Makes `rows` one Tab stop, their current row: `current` takes `stop` (Tab reaches it), the
// others `others` (a click may still give them the keyboard), and while the keyboard is on
// another of the rows it moves to `current`, ring and all. Returns whether it moved.
bool rove(const QList<QWidget *> &rows, QWidget *current, Qt::FocusPolicy stop, Qt::FocusPolicy others);

} // namespace tarnu::TabStops
