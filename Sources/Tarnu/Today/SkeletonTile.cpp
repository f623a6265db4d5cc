/*
 * Builds a grey placeholder card as tall as a space tile's minimum: a title bar, a fixed gap, then
 * a stretch that pushes a thin strip bar and a short caption bar to the bottom, as a real tile's
 * strip and caption sit.
 */
#include "Tarnu/Today/SkeletonTile.h"

#include <QVBoxLayout>

#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Today/SpaceTile.h"

namespace tarnu {

QWidget *skeletonTile()
{
    auto *card = new Card({.padding = 16});
    card->setMinimumHeight(int(SpaceTile::kMinHeight));
    card->content()->setSpacing(10);
    card->addWidget(new Skeleton({.width = 150, .height = 14, .radius = 5}));
    card->content()->addSpacing(22);
    card->content()->addStretch(1);
    card->addWidget(new Skeleton({.height = 4, .radius = 5}));
    card->addWidget(new Skeleton({.width = 80, .height = 9, .radius = 5}));
    return card;
}

} // namespace tarnu
