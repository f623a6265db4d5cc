// The inbox page: the signed-in user's notifications from the hub, all or unread only, with
// mark-all-read, rows that open their place and a menu to mark one read or unread.
#pragma once

#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Lists/RuledRow.h"
#include "Tarnu/Live/Objects.h"
#include "TarnuCore/JSON/JSON.h"

#include <QWidget>

namespace tarnu {

class Avatar;
class Card;
class Hairline;
class Page;
class RowButton;
class Segmented;
class StateView;
class TarnuButton;
class Txt;

// One notification: avatar, title and age, body, and the unread dot.
class InboxRow final : public lists::RuledRow {
    Q_OBJECT

public:
    InboxRow(const Objects &objects, QWidget *parent = nullptr);

    void refresh(const JSON &record);

    const JSON &record() const { return m_record; }
    bool unread() const;
    RowButton *button() const { return m_button; }
    Txt *titleLabel() const { return m_title; }
    Avatar *avatar() const { return m_avatar; }
    QWidget *dot() const { return m_dot; }

    // Click: marks an unread notification read, then opens its path.
    void open();
    // The single item of the row's menu, as of now.
    void toggleRead();

private:
    Objects m_objects;
    JSON m_record;
    RowButton *m_button;
    Avatar *m_avatar;
    Txt *m_title;
    Txt *m_age;
    Txt *m_body;
    QWidget *m_dot;
};

class InboxView final : public QWidget {
    Q_OBJECT

public:
    explicit InboxView(const Objects &objects, QWidget *parent = nullptr);

    enum class State { loading, empty, list };
    State state() const { return m_state; }
    bool unreadOnly() const { return m_unreadOnly; }
    void setUnreadOnly(bool on);

    Page *page() const { return m_page; }
    Segmented *filter() const { return m_filter; }
    TarnuButton *markAllButton() const { return m_markAll; }
    StateView *emptyState() const { return m_emptyState; }
    QList<InboxRow *> rows() const;

    void markAllRead();

private:
    void refresh();
    void retranslate();

    Objects m_objects;
    bool m_unreadOnly = false;
    State m_state = State::loading;
    Page *m_page;
    Segmented *m_filter;
    TarnuButton *m_markAll;
    Card *m_loading;
    Card *m_empty;
    StateView *m_emptyState;
    Card *m_list;
    KeyedRows m_rows;
    qint64 m_drawnAt = -1; // the wall time the rows were last drawn against, in ms
};

} // namespace tarnu
