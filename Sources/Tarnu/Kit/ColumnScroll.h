// A scroll area for a reading column: pieces one under another (a header, a column of cards, a
// footer), at most a given width and centred, with paddings around them and a gap between them.
// Every piece stands in the view's own coordinates, and a LazyGrid among them is windowed (it
// covers only the part of its cards in view), so the column may be taller than any widget or
// layout can be and its end is always reachable; a view at the end stays there as the column
// grows or shrinks (cards measured as they are made, a block arriving). It scrolls with the
// wheel, the arrows, Page Up and Down, Home and End (with or without Ctrl); the page keys and Home
// and End scroll it wherever the keyboard is inside it, but in a text field, which keeps them for
// its own text. A control taking the keyboard inside it is scrolled into view, with the whole of
// its card when it is in the grid and the card fits.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>

namespace tarnu {

class LazyGrid;

class ColumnScroll final : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Metrics {
        int maxWidth = 0;
        int horizontalPadding = 0;
        int verticalPadding = 0;
        int spacing = 0;
    };
    // A wheel notch or an arrow key scrolls this far.
    static constexpr int kStep = 20;

    explicit ColumnScroll(const Metrics &metrics, QWidget *parent = nullptr);
    ~ColumnScroll() override;

    // The widget behind the column, as large as the view; the pieces' parent. The area owns it.
    void setWidget(QWidget *canvas);
    QWidget *widget() const { return m_canvas; }
    // The pieces, top to bottom, children of the widget; a hidden piece takes no room. A
    // LazyGrid among them is made windowed.
    void setPieces(const QList<QWidget *> &pieces);
    // Measures the pieces and places them now (the area does so on the next turn by itself).
    void layoutColumn();
    // Scrolls just far enough to show `w` (inside one of the pieces) whole, or its top when it is
    // taller than the view; a card of the grid shows whole when it fits.
    void ensureVisible(QWidget *w);

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    struct Placed {
        QPointer<QWidget> piece;
        int top = 0;
        int height = 0;
    };
    // The pieces' heights and places in the column, and the scrolled range.
    void measure();
    // Puts the pieces where the view shows them now.
    void placeAll();
    void place();
    void focusMoved(QWidget *now);
    // Whether `watched` is one of the pieces.
    bool isPiece(const QObject *watched) const;
    // Scrolls by a page key, Home or End (Ctrl held or not): false for any other key.
    bool scrollByKey(const QKeyEvent *e);

    Metrics m_metrics;
    QWidget *m_canvas = nullptr;
    QMetaObject::Connection m_focusWatch;
    QList<QPointer<QWidget>> m_pieces;
    QList<Placed> m_placed;
    int m_columnWidth = 0;
    int m_x = 0;
    int m_contentHeight = 0;
    bool m_placing = false;
    bool m_placeAgain = false;
    bool m_pending = false;
};

} // namespace tarnu
