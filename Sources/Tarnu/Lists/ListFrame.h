// The page the inbox and the actions page share: the loading skeleton, the empty state or the
// list.
#pragma once

#include <QString>

class QWidget;

namespace tarnu {

class Card;
class Page;
class StateView;

namespace lists {

// The page of a list: its title and trailing controls, and under them one of three things: a
// skeleton of `skeletonRows` rows while loading, the empty state, or `list`.
// The page fills `host`.
struct ListFrame {
    ListFrame(QWidget *host, const QString &title, QWidget *trailing, int skeletonRows, bool avatars,
        const QString &emptyTitle, const QString &emptySymbol, QWidget *list);

    Page *page;
    Card *loading;
    Card *empty;
    StateView *emptyState;
};

} // namespace lists
} // namespace tarnu
