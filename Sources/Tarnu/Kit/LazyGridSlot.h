// The grid's own parts, shared by the files it is written in: the place of a key in the list
// (made or not), a card's arrival motion, and the few helpers more than one of its jobs uses.
// Nothing outside the grid includes this but the grid's test probe.
#pragma once

#include "Tarnu/Kit/LazyGrid.h"
#include "Tarnu/Motion/Spring.h"

#include <QGraphicsEffect>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tarnu {

// A card arriving in the grid: it fades in while it grows from a little under its size,
// anchored at its top edge. The effect goes once the card is fully there, since drawing through
// it costs an offscreen pass.
class LazyGrid::ArrivalEffect final : public QGraphicsEffect {
public:
    // How the card is drawn now.
    struct Now {
        double opacity = 1;
        double scale = 1;
    };

    explicit ArrivalEffect(QWidget *row);

    Now now() const
    {
        const double t = m_progress.value();
        return {std::clamp(t, 0.0, 1.0), m_from + (1.0 - m_from) * t};
    }

protected:
    void draw(QPainter *painter) override;

private:
    double m_from;
    Spring m_progress {0};
};

struct LazyGrid::Slot {
    // What every layout reads of every slot first, together: a long list's layout is a walk over
    // thousands of slots.
    QPointer<QWidget> row; // null while the card is not made
    int height = -1; // its line's height at the width last placed at; -1 before the first placing
    int column = 0; // its column in its line
    int top = 0; // where the card belongs
    bool placed = false;
    bool dirty = false; // the card's layout changed since it was measured
    std::vector<std::pair<int, int>> heights; // (cell width, own height) answers kept, oldest first

    QString key;
    JSON record; // the latest record of the key: its card is made and refreshed from it
    qsizetype stops = -1; // the Tab stops in its card when it was last measured
    bool chained = false; // its card's Tab stops follow the card before it in the focus chain
    QPointer<QWidget> lastStop; // the last of them when they were chained
    // Where it is drawn, gliding to `top`; made with its first card (thousands of slots are
    // never made, and need none).
    std::unique_ptr<Spring> place;
    QPointer<ArrivalEffect> arriving;
    int measures = 0; // how many times its card's height was measured
    bool counted = false; // its card's height is in the estimate's mean at the width placed at
    quint64 listed = 0; // the last setRecords that listed it
};

namespace LazyGridParts {
// The widgets Tab stops at in `card`, the card itself first, then those inside it in the order
// they were made (the order they are laid out in).
QList<QWidget *> tabStops(QWidget *card);
} // namespace LazyGridParts

} // namespace tarnu
