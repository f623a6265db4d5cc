// The adaptive grid of the today page: columns at least 220 wide, 12 apart, sharing the width;
// each row as high as its tallest item. Items are placed directly, so a live update that leaves
// the order alone moves nothing; the grid draws the lift shadow under a hovered tile.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace tarnu {

class TileGrid final : public QWidget {
    Q_OBJECT
public:
    explicit TileGrid(QWidget *parent = nullptr);

    // The children to show, in reading order; every other child is hidden. Items that lay
    // themselves out larger than their cell (a tile's lift room) say so with `outset`.
    void setItems(const QList<QWidget *> &items);
    const QList<QWidget *> &items() const { return m_items; }
    int columns() const;

    // An item's height may have changed: the grid measures again.
    void invalidateHeights();

    // Redraws the shadow under `tile` (a SpaceTile) as its lift moves.
    void liftChanged(QWidget *tile);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    int place(int width, bool apply) const;
    void relayout();

    QList<QWidget *> m_items;
    QList<QPointer<QWidget>> m_lifting;
    mutable QHash<int, int> m_heights; // the grid's height by width
};

} // namespace tarnu
