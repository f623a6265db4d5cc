#include "Tarnu/Today/SkeletonTile.h"

#include <QVBoxLayout>

#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Today/SpaceTile.h"

namespace tarnu {

QWidget *skeletonTile()
{
    auto *card = new Card(16);
    card->setMinimumHeight(int(SpaceTile::kMinHeight));
    card->content()->setSpacing(10);
    card->addWidget(new Skeleton(150, 14, 5));
    card->content()->addSpacing(22);
    card->content()->addStretch(1);
    card->addWidget(new Skeleton(std::nullopt, 4, 5));
    card->addWidget(new Skeleton(80, 9, 5));
    return card;
}

} // namespace tarnu
