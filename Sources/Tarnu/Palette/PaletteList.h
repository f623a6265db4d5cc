// The palette's list: group headers, one row per entry with the highlighted one marked, and the
// loading and empty states. It reports clicks and pointer movement; the palette owns the state.
#pragma once

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Palette/Entry.h"

namespace tarnu {

class Skeleton;
class SkeletonRows;
class Txt;

class PaletteList final : public QWidget, public Accessible::Described {
    Q_OBJECT

public:
    static constexpr int kPadding = 6;
    static constexpr int kSpacing = 1;
    static constexpr int kRowHeight = 34;
    static constexpr int kDetailRowHeight = 44;
    static constexpr int kRowPadding = 10;
    static constexpr int kIconBox = 22;
    static constexpr int kIconSpacing = 10;
    static constexpr qreal kRowRadius = 8;
    static constexpr int kGlyphSize = 20;

    // What to show besides the entries.
    struct State {
        bool loading = false; // the search has not answered a query of 2 characters or more
        QString emptyText; // the "no results" text, with the query filled in
    };

    explicit PaletteList(QWidget *parent = nullptr);

    void setEntries(QList<PaletteEntry> entries, const State &state);
    const QList<PaletteEntry> &entries() const { return m_entries; }
    // The highlighted index; any value, an index outside the list highlights nothing.
    void setSelected(int index);
    int selected() const { return m_selected; }

    // Where the row of entry `index` lies; empty outside the list.
    QRectF rowRect(int index) const;
    // The entry under a point of this widget, if any.
    std::optional<int> rowAt(QPointF point) const;
    // Where the group header above entry `index` lies, when the entry opens a group.
    std::optional<QRectF> headerRect(int index) const;

    // Shown: the three skeleton rows, the empty text, the loading bar.
    SkeletonRows *skeletonRows() const { return m_skeletonRows; }
    Txt *emptyText() const { return m_empty; }
    Skeleton *loadingBar() const { return m_bar; }

    // The pointer has really moved over entry `index` (not a row moving under a still pointer).
    void setOnHover(std::function<void(int)> f) { m_onHover = std::move(f); }
    // A click on entry `index`.
    void setOnClick(std::function<void(int)> f) { m_onClick = std::move(f); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    // A group's header as shown: in capitals, except in Arabic, which has no case.
    static QString headerText(const QString &group, bool arabic);

    // Screen readers see a list of the group headers and the rows, in the order drawn, the
    // highlighted row selected; pressing a row runs it as a click does.
    QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    int accessibleItemCount() const override { return int(m_items.size()); }
    Accessible::Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;
    // The accessible item that shows entry `index`; -1 when none does.
    int accessibleItemOfEntry(int index) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    struct Item {
        enum class Kind { Header, Row } kind;
        int index; // the entry
        QRectF rect; // in left-to-right coordinates
    };

    void relayout();
    qreal headerHeight(bool first) const;
    void paintRow(QPainter &p, int index, const QRectF &rect, bool active, qreal highlight) const;
    void paintHeader(QPainter &p, int index, const QRectF &rect) const;
    QRectF visual(const QRectF &r) const;

    QList<PaletteEntry> m_entries;
    State m_state;
    QList<Item> m_items;
    qreal m_contentHeight = 0;
    int m_selected = 0;
    int m_previous = -1; // fading out
    Tween m_fade {1};
    SkeletonRows *m_skeletonRows = nullptr;
    Txt *m_empty = nullptr;
    Skeleton *m_bar = nullptr;
    std::optional<QPointF> m_lastPointer; // global, to tell real movement from rows moving
    std::optional<int> m_pressed;
    std::function<void(int)> m_onHover;
    std::function<void(int)> m_onClick;
};

} // namespace tarnu
