// My actions: the checklist items the backend counts as the signed-in user's, across spaces,
// grouped by space, with a switch that includes done ones. Ticking writes to the checklist
// itself; a row shows its new state only when the live query brings it back.
#pragma once

#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Lists/ListsLogic.h"
#include "Tarnu/Lists/RuledRow.h"
#include "Tarnu/Live/Objects.h"
#include "TarnuCore/JSON/JSON.h"

#include <QAbstractButton>
#include <QWidget>

namespace tarnu {

class Card;
class Hairline;
class Live;
class Page;
class PageSection;
class StateView;
class TarnuSwitch;
class Txt;

namespace lists {
class PlainRowButton;
}

// The tick circle: shows the item's done state as the server last gave it; a click asks for the
// change and leaves the state alone.
class TickButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TickButton(QWidget *parent = nullptr);
    void setDone(bool done);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void nextCheckState() override { }
};

class ActionRow final : public lists::RuledRow {
    Q_OBJECT

public:
    ActionRow(const Objects &objects, QWidget *parent = nullptr);

    void refresh(const JSON &item);
    const JSON &item() const { return m_item; }

    TickButton *tick() const { return m_tick; }
    QAbstractButton *openButton() const;
    Txt *textLabel() const { return m_text; }
    // Hidden without a numeric "dueAt".
    Txt *dueLabel() const { return m_due; }

    // Asks the backend to tick or untick the item.
    void toggle();
    // Opens the item's idea in its space.
    void open();

private:
    Objects m_objects;
    JSON m_item;
    TickButton *m_tick;
    lists::PlainRowButton *m_open;
    Txt *m_text;
    Txt *m_idea;
    Txt *m_due;
};

// The actions of one space.
class ActionSection final : public QWidget {
    Q_OBJECT

public:
    ActionSection(const Objects &objects, QWidget *parent = nullptr);
    void refresh(const QString &title, const QList<JSON> &items);
    // The next refresh draws every row again, its item changed or not.
    void redrawRows();
    PageSection *section() const { return m_section; }
    QList<ActionRow *> rows() const;

private:
    Objects m_objects;
    PageSection *m_section;
    Card *m_card;
    KeyedRows m_rows;
};

class ActionsView final : public QWidget {
    Q_OBJECT

public:
    explicit ActionsView(const Objects &objects, QWidget *parent = nullptr);
    ~ActionsView() override;

    enum class State { loading, empty, groups };
    State state() const { return m_state; }
    bool showDone() const { return m_showDone; }
    void setShowDone(bool on);

    Live *actions() const { return m_actions; }
    Page *page() const { return m_page; }
    TarnuSwitch *doneSwitch() const { return m_switch; }
    StateView *emptyState() const { return m_emptyState; }
    QList<ActionSection *> sections() const;

private:
    void subscribe();
    void refresh();
    void retranslate();

    Objects m_objects;
    Live *m_actions;
    bool m_showDone = false;
    State m_state = State::loading;
    Page *m_page;
    TarnuSwitch *m_switch;
    Txt *m_switchLabel;
    Card *m_loading;
    Card *m_empty;
    StateView *m_emptyState;
    QWidget *m_groups;
    KeyedRowsOf<QString, lists::ActionGroup> m_sections;
    qint64 m_drawnAt = -1; // the wall time the rows were last drawn against, in ms
};

} // namespace tarnu
