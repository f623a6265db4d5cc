// The adaptive grid of the today page: columns at least 220 wide, 12 apart, sharing the width;
// each row as high as its tallest tile. Tiles are made only near the view (see LazyGrid), so a
// thousand spaces open as fast as a screenful; the grid draws the lift shadow under a hovered
// tile.
#pragma once

#include <QList>
#include <QPointer>

#include "Tarnu/Kit/LazyGrid.h"

namespace tarnu {

class TileGrid final : public LazyGrid {
    Q_OBJECT
public:
    explicit TileGrid(QWidget *parent = nullptr);

    // The tiles made, in reading order.
    QList<QWidget *> items() const { return rows(); }
    int columns() const;

    // Redraws the shadow under `tile` (a SpaceTile) as its lift moves.
    void liftChanged(QWidget *tile);

    int columnCount(int width) const override;
    int outset(const QWidget *card) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QPointer<QWidget>> m_lifting;
};

} // namespace tarnu
