// The cards of a list of server records, kept by the records' ids in lines of equal-width columns
// (one column for a plain list), one line under another in the order given. The grid holds the
// records it is given (`setRecords`): a card is made from its record when it comes near the view,
// and a made card is brought up to date with its record at each `setRecords`, the way a keyed
// list's rows are (see KeyedRows), except that rows are made by their place, not their order.
// It makes cards only near what can be seen (the view and a screen above and below it): the others
// are kept as a height, measured when their card was last made or estimated, so opening a list of
// thousands of cards costs what its first screen costs. As the view moves away, cards far from it
// are let go unless they hold something of the user's (the keyboard, the pointer, what `Holds`
// says); a live update never lets a card go that stays in the list, so its hover, focus and typed
// text stay.
// When a card above the view turns out taller or shorter than its estimate, the view is shifted
// by as much, so what is on screen stays put.
// It lays out only what changed: each card's height is kept for its cell's width and measured
// again only when that card's own layout changed, when it is new, or when the width changes.
// A line is as high as its tallest card, and every card of a line takes the line's height.
// When the list of cards changes on screen (`setRecords` animated), cards glide to their new lines
// and new cards fade and scale in from their top edge; with reduce motion the glide is a short
// ease-out and arrivals only fade. Made cards follow the list's order in the Tab chain and for
// screen readers, and Tab from the last made card makes the next one. Readers get every key of the
// list: a card not made is a light item (its name, role and place) until a reader acts on it.
// Cards are made a few a turn: those in view at once, those near it on the turns after, so
// scrolling fast never waits for a screenful of cards at a time.
// Windowed (`setWindowed`), the grid's widget covers only the part of the column in view, and a
// scroll area of the owner's places it there and says which part (`setOffset`): every card then
// stands within a few screens of the view, so the column may be taller than any widget or layout
// can be.
// It is written in a file per job: the records and the making of cards (LazyGrid.cpp), the
// heights and the estimate (LazyGridHeights.cpp), the places and the motion (LazyGridMotion.cpp),
// the view, its anchor and scrolling to a card (LazyGridView.cpp), and the Tab order and screen
// readers (LazyGridReaders.cpp).
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>

#include "Tarnu/Motion/Animate.h"

namespace tarnu {

class LazyGrid : public QWidget {
    Q_OBJECT
public:
    // Between lines, and between the columns of a line.
    static constexpr int kSpacing = 12;
    // Arriving cards start at this scale, anchored at their top edge.
    static constexpr double kArrivalScale = 0.97;
    // The height of a card never made, before any card was measured at the grid's width.
    static constexpr int kFirstEstimate = 96;
    // How far from a windowed grid's widget a card may stand.
    static constexpr int kParked = 1 << 14;

    // Makes the card of a record when it comes near the view; the grid owns it from then on.
    using Make = std::function<QWidget *(const JSON &record)>;
    // Brings a made card up to date with its key's latest record. Every made card is refreshed at
    // each `setRecords`, its record changed or not (a card leaves alone what did not change, and
    // may follow the clock meanwhile).
    using Refresh = std::function<void(QWidget *card, const JSON &record)>;
    // Whether a made card holds something the user started (an open reply): such a card is
    // kept wherever the view goes.
    using Holds = std::function<bool(QWidget *card)>;
    // What a reader is told of a card not made yet: its name, from its record.
    using Describe = std::function<QString(const JSON &record)>;
    // Takes back a card let go because the view moved far from it: true when the owner keeps it
    // (hidden, in the grid) to hand it out again from `Make` as the card of another record, which
    // then stands as a card just made. A card the owner declines is deleted.
    using Recycle = std::function<bool(QWidget *card)>;
    // Cards made in one turn beyond those in view.
    static constexpr int kNearCardsPerTurn = 2;

    explicit LazyGrid(QWidget *parent = nullptr);
    ~LazyGrid() override;

    void setMaker(Make make, Refresh refresh = {}, Holds holds = {});
    // Offers the cards let go far from the view to `recycle` before deleting them.
    void setRecycler(Recycle recycle);
    // The name and role readers get for a card not made yet.
    void setDescriber(Describe describe, QAccessible::Role role);

    // The grid's widget shows only part of its column (see above): its owner gives it its
    // geometry and `offset`, where the widget's top falls in the column, at once.
    void setWindowed(bool windowed);
    void setWindow(const QRect &geometry, int offset);
    int offset() const { return m_offset; }
    // Where a key's card stands in the column, made or not (estimated until it is measured); an
    // empty rectangle for a key not listed.
    QRect placeOf(const QString &key) const;
    // Scrolls the scroll area around the grid just far enough to show the whole card of `key`
    // (its top when it is taller than the view), making it first. False for a key not listed.
    bool ensureVisible(const QString &key);
    // The key of a made card, or of the card holding `inside`; empty when none.
    QString keyOf(const QWidget *inside) const;

    // Makes the cards follow `records`, in their order, each kept by its JSON::id: a key repeated
    // later keeps only its first place and record. A card whose key stays keeps its widget and is
    // refreshed from its latest record; cards of keys no longer listed are let go; the others are
    // made from their record when they come near the view.
    // `animated`: the list may change while the grid is on screen; if its keys changed, cards near
    // the visible part glide to their new places and the new ones arrive with the insertion
    // motion. An update that keeps the keys lays the cards out without motion.
    void setRecords(const QList<JSON> &records, Animate animated);
    // The cards' keys, in order.
    const QStringList &keys() const { return m_keys; }
    // The latest record of a listed key (null for a key not listed).
    JSON record(const QString &key) const;
    // The made cards, in order, and the card of a key (null while it is not made).
    QList<QWidget *> rows() const;
    QWidget *card(const QString &key) const;
    // Makes the card of a key now (to take the keyboard there, or for a screen reader); null for
    // an unknown key. `orderNow`: its place in the Tab order is set at once, else on the next turn.
    QWidget *makeCard(const QString &key, bool orderNow = true);
    // Where a made card stands in the list, or -1.
    int indexOfCard(QWidget *card) const;
    // Where a key stands in the list, or -1.
    int indexOfKey(const QString &key) const;

    // How many columns the cards take at `width`; one unless a grid says otherwise.
    virtual int columnCount(int width) const;
    // How far a card is laid out beyond its cell on every side (room for its own shadow or lift);
    // its height is asked for at the cell's width plus twice this, and given back without it.
    virtual int outset(const QWidget *card) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The column's height changed; a windowed grid's owner sizes its scrolled range by it.
    void contentHeightChanged();

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Slot;
    class ArrivalEffect;
    // The slot reaching into the view first, where it stood, and the view then (see relayout).
    struct Anchor {
        const Slot *slot = nullptr;
        int top = 0;
        int view = 0;
    };

    // Installs, once, the factory giving screen readers the grid's cards.
    static void installReaders();
    // Makes the slots follow the list of records (see setRecords): true when its keys changed.
    bool reconcile(const QList<JSON> &records);

    // A made card's height in a cell `cell` wide: kept from before unless the card changed since.
    int heightAt(Slot &slot, int cell) const;
    // A slot's height in a cell `cell` wide: measured when made, else kept from its last card,
    // else estimated.
    int heightOf(const Slot &slot, int cell) const;
    // The width of one cell when the grid is `width` wide with `columns` columns.
    static int cellWidth(int width, int columns);
    // The height of the line of cards starting at `start` (the tallest of its cards).
    int lineHeight(qsizetype start, int columns, int cell) const;
    // Starts the estimate anew when the grid is placed at another width than it was taken at.
    void restartEstimate(int width);
    // Counts a made card's height in the estimate's mean, once at each width.
    void countHeight(Slot &slot, int height);
    // Takes the mean of the heights counted as the estimate, the lines' heights following it:
    // true when it changed.
    bool reestimate(int columns, int cell);
    // Makes what came near the view, measures what changed at the grid's width, lets go of
    // what is far when `letGo` (the view moved) and puts the cards in place.
    void relayout(Animate animated, bool letGo = false);
    // Puts every card at its place; moves glide when `animated`. Gives the column's height.
    int place(Animate animated);
    void applyGeometry(Slot &slot);
    // A relayout on the next turn; `letGo`: the view moved, so far cards may go.
    void requestLayout(bool letGo = false);
    // The part of the column that can be seen now, in the column's coordinates (not bounded by
    // the grid's own height).
    QRect visiblePart() const;
    void arrive(Slot &slot);
    Slot *make(Slot &slot);
    // Lets go of a slot's card; `offer`: the owner may take it back (see Recycle).
    void release(Slot &slot, bool offer = false);
    bool keeps(const Slot &slot) const;
    // Puts the made cards' focusable widgets in the list's order in the Tab chain, and the cards
    // in the same order among the grid's children (the order screen readers read them in). Only
    // the cards made or changed since are moved, unless the made cards changed their order.
    void order();
    // The last Tab stop before the grid in the focus chain: the made cards' stops follow it.
    QWidget *stopBefore() const;
    // Puts the stops of one card right after `before`. Gives its last stop, or `before`.
    QWidget *chain(Slot &slot, QWidget *before);
    // Puts the made cards in the list's order among the children.
    void stack();
    void follow();
    // Puts the view at `want` (the range may only follow on a later turn).
    void shiftView(int want);
    // The card whose place keeps the view still while heights above it change: the first reaching
    // into `seen`, or the last when a windowed grid's view is at the end of its range.
    Anchor anchorIn(const QRect &seen) const;
    // Moves the view by as much as the anchor's card moved.
    void keepAnchor(const Anchor &anchor);
    // Lets go of the cards outside [keepTop, keepBottom] that hold nothing of the user's: true
    // when one went.
    bool letGoFar(int keepTop, int keepBottom);

    friend class GridInterface;
    friend class LightCard;
    // The suites read a card's place, arrival and measuring through it (Tests/Support).
    friend struct LazyGridProbe;

    Make m_make;
    Refresh m_refresh;
    Holds m_holds;
    Recycle m_recycle;
    Describe m_describe;
    QAccessible::Role m_lightRole = QAccessible::Grouping;
    // The readers' light items of cards not made, by key (registered interfaces).
    mutable QHash<QString, QAccessible::Id> m_light;
    bool m_windowed = false;
    int m_offset = 0;
    bool m_offsetMoved = false; // the offset changed while a relayout ran
    bool m_pendingLetGo = false;
    QString m_showing; // the key ensureVisible is bringing into view
    QStringList m_keys;
    QList<Slot *> m_slots; // in order
    std::unordered_map<QString, std::unique_ptr<Slot>> m_byKey;
    QHash<QWidget *, Slot *> m_byCard;
    int m_width = -1; // the width the cards are placed at
    int m_columns = 1; // the columns at that width
    quint64 m_update = 0; // setRecords calls so far
    int m_estimate = kFirstEstimate;
    int m_estimateWidth = -1; // the width the estimate was taken at
    qint64 m_heightSum = 0; // the heights of the cards measured at that width, and their count
    int m_heightCount = 0;
    mutable bool m_asked = false; // a layout has asked for the grid's height
    // Grows whenever a slot's height may answer otherwise than before (a card made, changed or let
    // go, the records, the estimate). The column's height is kept between such changes: the owner
    // asks for it at every step of a scroll, and it is a walk over every slot.
    quint64 m_heightsAt = 0;
    struct ColumnHeight {
        int cell = -1;
        int columns = 0;
        quint64 at = 0;
        int height = 0;
    };
    mutable ColumnHeight m_columnHeight;
    // The slots' heights changed: the column's height is measured anew.
    void heightsChanged() { ++m_heightsAt; }
    // Keeps `height` as the column's at `cell` and `columns`, as of the heights now.
    void keepColumnHeight(int cell, int columns, int height) const;
    bool m_pending = false;
    bool m_inRelayout = false;
    // The made cards kept their order since they were last put in order; cards made or changed
    // since (their slots not `chained`) wait to be put in their place when `m_chainPending`.
    mutable bool m_ordered = true;
    mutable bool m_chainPending = false;
    bool m_orderLater = false; // cards being made for a reader: ordered on the next turn
    QPointer<QAbstractScrollArea> m_scroller;
};

} // namespace tarnu
