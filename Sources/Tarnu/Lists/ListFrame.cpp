/*
 * Lays out a list page inside its host: a Page with the given title and trailing controls over a
 * margin-free column of three cards, the loading skeleton, the empty state and the caller's list.
 * All three are always added; the caller chooses which is visible.
 */
#include "Tarnu/Lists/ListFrame.h"

#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"

#include <QVBoxLayout>

namespace tarnu::lists {

ListFrame::ListFrame(QWidget *host, const QString &title, QWidget *trailing, int skeletonRows, bool avatars,
    const QString &emptyTitle, const QString &emptySymbol, QWidget *list)
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    loading = new Card();
    loading->addWidget(new SkeletonRows({.count = skeletonRows, .avatar = avatars}));
    empty = new Card();
    emptyState = new StateView(emptyTitle, std::nullopt, emptySymbol);
    empty->addWidget(emptyState);
    stack->addWidget(loading);
    stack->addWidget(empty);
    stack->addWidget(list);

    // The page is parented to the host and set in a margin-free layout so it fills the host.
    page = new Page(title, std::nullopt, trailing, content, host);
    auto *outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
}

} // namespace tarnu::lists
