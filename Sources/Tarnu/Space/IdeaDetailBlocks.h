// The column of an idea's block cards, one under another in the order given. It lays out only
// what changed: each card's height is kept for the column's width and measured again only when
// that card's own layout changed, when it is new, or when the width changes, so a live update of
// one block touches one card and leaves the other cards' widgets alone. When the list of cards
// changes on screen, cards glide to their new places and new cards fade and scale in from their
// top edge; with reduce motion the glide is a short ease-out and arrivals only fade.
#pragma once

#include "Tarnu/Motion/Spring.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <unordered_map>

namespace tarnu {

class BlockColumn final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;
    // Arriving cards start at this scale, anchored at their top edge.
    static constexpr double kArrivalScale = 0.97;

    explicit BlockColumn(QWidget *parent = nullptr);
    ~BlockColumn() override;

    // The cards, in order. Cards no longer in the list are let go (their owner deletes them).
    // `animated`: the list changed while the column is on screen, so cards near the visible part
    // glide to their new places and the new ones arrive with the insertion motion.
    void setRows(const QList<QWidget *> &rows, bool animated);
    const QList<QWidget *> &rows() const { return m_order; }

    // Where a card belongs now (it may still be gliding there), or -1 for a card not in the list.
    int targetTop(QWidget *row) const;
    // How an arriving card is drawn now, while it arrives.
    struct Arrival {
        double opacity = 1;
        double scale = 1;
    };
    std::optional<Arrival> arrival(QWidget *row) const;
    // How many times the card's height has been measured since it joined the column.
    int measureCount(QWidget *row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct Slot;
    class ArrivalEffect;

    // A card's height at `width`: kept from before unless the card changed since.
    int heightAt(Slot &slot, int width) const;
    // Measures what changed at the column's width and puts the cards in place.
    void relayout(bool animated);
    // Puts every card at its place; moves glide when `animated`.
    void place(bool animated);
    void applyGeometry(Slot &slot);
    void requestLayout();
    // The part of the column that can be seen now, widened by a screen above and below.
    QRect nearView() const;
    void arrive(Slot &slot);

    QList<QWidget *> m_order;
    QList<Slot *> m_slots; // in order
    std::unordered_map<QWidget *, std::unique_ptr<Slot>> m_byRow;
    int m_width = -1; // the width the cards are placed at
    mutable bool m_asked = false; // a layout has asked for the column's height
    bool m_pending = false;
};

} // namespace tarnu
