// The leading column of the space screen: the space's ideas in the order the screen shows them,
// one numbered row per idea with its status dot. Rows are kept by idea id across live updates and
// glide to their new places when the order changes.
#pragma once

#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Objects.h"
#include "TarnuCore/JSON.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace tarnu {

// One idea's row: its number, its title and its status dot.
class IdeaRow final : public QAbstractButton {
    Q_OBJECT
public:
    IdeaRow(const JSON &idea, int number, const Objects &objects, QWidget *parent = nullptr);

    const JSON &idea() const { return m_idea; }
    QString ideaId() const;
    int number() const { return m_number; }
    bool selected() const { return m_selected; }
    // Each returns whether anything changed (and so was repainted).
    bool setIdea(const JSON &idea);
    bool setNumber(int number);
    void setSelected(bool selected);
    // The idea's title, or the copy text shown in its place.
    QString shownTitle() const;
    bool hovered() const { return m_hover; }

    // The row's vertical place in the list, moving with the list motion.
    Spring &place() { return m_place; }

    static constexpr int kHeight = 30;
    static constexpr int kPitch = 31; // row plus the gap to the next
    static constexpr qreal kPadding = 8;
    static constexpr qreal kNumberWidth = 18;
    static constexpr qreal kGap = 8;
    static constexpr qreal kRadius = 7;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void describe();

    JSON m_idea;
    int m_number;
    Objects m_objects;
    bool m_selected = false;
    bool m_hover = false;
    Tween m_hoverFade;
    Tween m_selectFade;
    Spring m_place;
};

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
    void setAdding(bool adding) { m_adding = adding; }
    bool adding() const { return m_adding; }

    // What the list asks of the screen.
    std::function<void(const QString &)> onSelect;
    std::function<void(const QString &, int)> onMove;
    std::function<void(const QString &)> onDelete;

    bool loaded() const { return m_loaded; }
    // The row of an idea on screen now, else null.
    IdeaRow *row(const QString &id) const;
    // The rows in display order.
    const QList<IdeaRow *> &rows() const { return m_order; }
    // The id drawn selected: the selection, else the first idea.
    std::optional<QString> shownSelection() const;
    // How many rows were made since the list was built (rows are reused by id).
    int rowsMade() const { return m_rowsMade; }
    QWidget *placeholder() const { return m_placeholder; }

    static constexpr int kPadding = 8;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    IdeaRow *makeRow(const JSON &idea);
    void layOutRows(bool animated);
    void placeRow(IdeaRow *row);
    void applySelection();
    void scrollToSelection();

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
    int m_rowsMade = 0;
};

} // namespace tarnu
