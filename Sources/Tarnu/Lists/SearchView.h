// The search page: one field, and under it what the backend finds for the typed text, searched
// as the user types after a short pause. Choosing a match opens its space on its idea.
#pragma once

#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Lists/RuledRow.h"
#include "Tarnu/Live/Objects.h"
#include "TarnuCore/Records/SearchResult.h"

#include <QWidget>

#include <memory>

namespace tarnu {

class Card;
class FocusFlag;
class Page;
class RowButton;
class SearchRun;
class StateView;
class TarnuField;
class Txt;

class SearchResultRow final : public lists::RuledRow {
    Q_OBJECT

public:
    SearchResultRow(const Objects &objects, QWidget *parent = nullptr);
    void refresh(const JSON &record);
    const SearchResult &result() const { return m_result; }
    RowButton *button() const { return m_button; }
    Txt *placeLabel() const { return m_place; }
    void open();

private:
    Objects m_objects;
    SearchResult m_result;
    RowButton *m_button;
    Txt *m_snippet;
    Txt *m_place;
};

class SearchView final : public QWidget {
    Q_OBJECT

public:
    // Waits on the objects' clock (the system's when null): tests step their own.
    explicit SearchView(const Objects &objects, QWidget *parent = nullptr);
    ~SearchView() override;

    enum class State { idle, loading, results, noResults };
    State state() const { return m_state; }

    Page *page() const { return m_page; }
    TarnuField *field() const { return m_field; }
    SearchRun *run() const { return m_run; }
    StateView *noResults() const { return m_noResults; }
    QList<SearchResultRow *> rows() const;

    // As if typed into the field.
    void setQuery(const QString &text);

    // One result with the key its row is kept by.
    struct Entry {
        QString key;
        JSON record;
    };

protected:
    void showEvent(QShowEvent *e) override;

private:
    void refresh();
    void retranslate();

    Objects m_objects;
    SearchRun *m_run;
    FocusFlag *m_focused;
    State m_state = State::idle;
    bool m_focusAsked = false;
    Page *m_page;
    TarnuField *m_field;
    Card *m_loading;
    Card *m_list;
    StateView *m_noResults;
    KeyedRowsOf<QString, Entry> m_rows;
};

} // namespace tarnu
