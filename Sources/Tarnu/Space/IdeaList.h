// The leading column of the space screen: a header with the count and the add button, a filter
// field once the space has seven ideas, and the ideas in the order the screen shows them, one
// numbered row per idea with its status dot, ending with the new-idea row. Rows are made for the
// ideas in and near the view (and for the selected idea, the row with the keyboard and a dragged
// one), kept by idea id across live updates, and glide to their new places when the order changes;
// editors drag them to reorder and right-click them for the idea's menu.
#pragma once

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "Tarnu/Space/IdeaRow.h"
#include "TarnuCore/JSON/JSON.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QScrollArea;

namespace tarnu {

class AddIdeaRow;
class IconButton;
class NewIdeaRow;
class TarnuField;

class IdeaList final : public QWidget {
    Q_OBJECT
public:
    explicit IdeaList(const Objects &objects, QWidget *parent = nullptr);
    ~IdeaList() override;

    // What the screen hands down on every redraw.
    void setRoom(const JSON &room);
    // The ideas in display order; `loaded` once the idea query has a value.
    void setIdeas(const QList<JSON> &ideas, bool loaded);
    // None: the first idea counts as selected.
    void setSelected(const std::optional<QString> &selected);
    // Opens or closes the new-idea row.
    void setAdding(bool adding);
    bool adding() const { return m_adding; }

    // What the list asks of the screen.
    std::function<void(const QString &)> onSelect;
    // The new-idea row opens (the add button, the add row) or closes (the row itself).
    std::function<void(bool)> onAdding;
    std::function<void(const QString &, int)> onMove;
    std::function<void(const QString &)> onDelete;

    bool loaded() const { return m_loaded; }
    // The row of an idea on screen now (made, in or near the view), else null.
    IdeaRow *row(const QString &id) const;
    // The rows made, in display order.
    const QList<IdeaRow *> &rows() const { return m_order; }
    // The id drawn selected: the selection, else the first idea.
    std::optional<QString> shownSelection() const;
    // The list's current row, its one Tab stop: the row of the selection, else the first row
    // (the idea the detail shows). The keyboard on the list is always on it.
    IdeaRow *currentRow() const;
    // Puts the keyboard on the current row, with its ring when `ring`; while the rows have not
    // come yet, once they come, unless the keyboard has gone elsewhere meanwhile.
    void takeKeyboard(bool ring = false);
    // Whether the keyboard is on one of the rows.
    bool hasKeyboard() const;
    // How many rows were made since the list was built (rows are reused by id).
    int rowsMade() const { return m_rowsMade; }
    QWidget *placeholder() const { return m_placeholder; }

    // The header's count and add button, the filter field and the rows at the foot.
    QString countText() const;
    IconButton *addButton() const { return m_addButton; }
    TarnuField *filterField() const { return m_filterField; }
    QString filter() const { return m_filter; }
    // Whether the filter field shows, and the query its text narrows the rows by while it does.
    bool filterShown() const;
    QString query() const;
    void setFilter(const QString &filter);
    AddIdeaRow *addRow() const { return m_addRow; }
    NewIdeaRow *newIdeaRow() const { return m_newRow; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // The drag under way: the dragged id and how far it has moved.
    const std::optional<QString> &dragging() const { return m_dragging; }
    double dragY() const { return m_dragY; }
    // One drag, as the pointer drives it (tests and the pointer handlers).
    void dragChanged(IdeaRow *row, double translation);
    void dragEnded(IdeaRow *row);
    // The menu of the idea with this id, as a right click on its row opens it.
    MenuItems menuFor(const QString &id) const;

    static constexpr int kPadding = 8;
    static constexpr int kBottomPadding = 16;
    static constexpr int kHeaderHeight = 38;
    // Rows made beyond each edge of the view, so that a short scroll finds its rows there; they
    // are made again once fewer than kMadeLeast rows beyond an edge of the view are made.
    static constexpr int kMadeMargin = 8;
    static constexpr int kMadeLeast = 4;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    IdeaRow *makeRow(const JSON &idea);
    void layOutRows(Animate animated);
    void placeRow(IdeaRow *row);
    void applySelection();
    // The rows' Tab stop follows the current row, and so does the keyboard while it is on a row.
    void applyKeyboard();
    // A wish of takeKeyboard that waited for the rows.
    void keepKeyboardWish();
    // Tab goes from the header through the rows in the order shown to the foot, whenever the rows
    // were made.
    void applyTabOrder();
    // The stop the rows follow in the focus chain: the header's last stop, else the stop before the
    // row that was the list's stop; null when there is neither.
    QWidget *chainAnchor() const;
    void scrollToSelection();
    void scrollToRow(int y, int height);
    void showSlots();
    // One pass of showSlots.
    void showSlotsPass();
    // The places (indices of the ideas the filter keeps) the view shows, with `margin` more rows
    // either side: first and last.
    QPair<qsizetype, qsizetype> rangeAround(int margin) const;
    // The places rows are made for: those in the view and a few either side.
    QPair<qsizetype, qsizetype> wantedRange() const;
    // Makes the rows the view has come to.
    void followView();
    void refreshHeader();
    void refreshFoot();
    void requestAdding(bool adding);
    void applyOffsets();
    void selectAfterLift();
    void setStatus(const QString &id, const QString &status);
    // The keys a row with the keyboard answers itself; true when it took the press.
    bool rowKey(IdeaRow *row, QKeyEvent *e);

    Objects m_objects;
    JSON m_room;
    bool m_loaded = false;
    bool m_adding = false;
    std::optional<QString> m_selected;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QWidget *m_placeholder;
    KeyedRows m_keyed;
    QSet<IdeaRow *> m_fresh; // made during the present update
    QList<IdeaRow *> m_order;
    QList<qsizetype> m_places; // each row's place among the ideas the filter keeps
    QPair<qsizetype, qsizetype> m_made {0, -1}; // the range of places last made
    qsizetype m_shownCount = 0; // how many ideas the filter kept at the last update
    int m_rowsMade = 0;

    QList<JSON> m_ideas; // the whole list as the screen shows it
    QStringList m_visible; // ids of the rows the filter keeps
    QString m_filter;
    std::optional<QString> m_dragging;
    std::optional<QString> m_selectAfterLift; // the lifted idea, selected on the next turn
    double m_dragY = 0;
    // Where the pointer went down on a row, for the drag threshold.
    QPointer<IdeaRow> m_pressed;
    QPointF m_pressAt;
    bool m_scrollPending = false;
    // Set while showSlots runs, and when something it set off asked for the rows again meanwhile.
    bool m_showingSlots = false;
    bool m_showSlotsAgain = false;
    bool m_keyboardWanted = false;
    bool m_keyboardWantedRing = false;
    QPointer<QWidget> m_keyboardWantedFrom; // where the keyboard was when it was asked for
    QPointer<IdeaRow> m_stopRow; // the current row when the rows were last chained
    Tween m_scrollMotion;

    QWidget *m_header;
    IconButton *m_addButton;
    QWidget *m_filterBox;
    TarnuField *m_filterField;
    AddIdeaRow *m_addRow = nullptr;
    NewIdeaRow *m_newRow = nullptr;
};

} // namespace tarnu
