/*
 * Shows a search field above three panels: a loading card, a results card and a no-results state.
 * refresh shows at most one of them. Typed text goes to a SearchRun, which waits and then
 * subscribes. Each query change and each arrival of results reruns refresh. refresh works out the
 * state, updates the keyed result rows and rules them. Choosing a row opens the place it matched.
 */
#include "Tarnu/Lists/SearchView.h"

#include "Tarnu/Controls/FocusLink.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/ListParts.h"
#include "Tarnu/Lists/ListsLogic.h"
#include "Tarnu/Lists/SearchRun.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/Records/Member.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnu {

namespace {

const Copy &copyOf(const Objects &objects)
{
    return objects.prefs->copy();
}

// Results carry no id of their own and the same place may match twice: a row is known by its
// target and by how often that target came before it in the list.
QList<SearchView::Entry> keyed(const QList<JSON> &records)
{
    QList<SearchView::Entry> out;
    out.reserve(records.size());
    QHash<QString, int> seen;
    for (const JSON &record : records) {
        const QString target = SearchResult::read(record).target().value_or(QString());
        // The counter starts at 0 for each target. Targets A, B, A give the keys "A#0", "B#0" and
        // "A#1". Results without a target all use the empty string, giving "#0", "#1", and so on.
        const int n = seen[target]++;
        out.append({target + u'#' + QString::number(n), record});
    }
    return out;
}

} // namespace

// ---- SearchResultRow

SearchResultRow::SearchResultRow(const Objects &objects, QWidget *parent)
    : lists::RuledRow(14, parent)
    , m_objects(objects)
{
    // The whole row is one button. Its inner layout holds a snippet of up to two lines over a
    // one-line caption naming the place.
    m_button = new RowButton(this);
    column()->addWidget(m_button);
    auto *label = new QVBoxLayout(m_button);
    label->setContentsMargins(14, 10, 14, 10);
    label->setSpacing(2);
    m_snippet = new Txt(QString(), Style::body);
    m_snippet->setMaximumLines(2);
    label->addWidget(m_snippet);
    m_place = new Txt(QString(), Style::mutedCaption);
    m_place->setMaximumLines(1);
    label->addWidget(m_place);
    connect(m_button, &QAbstractButton::clicked, this, &SearchResultRow::open);
}

void SearchResultRow::refresh(const JSON &record)
{
    m_result = SearchResult::read(record);
    const QString snippet = m_result.snippet.value_or(QString());
    // The plain place line becomes the accessible description, while the visible caption uses the
    // variant built with true.
    const QString place = lists::placeLine(m_result);
    m_snippet->setUserText(snippet);
    m_place->setText(lists::placeLine(m_result, true));
    m_button->setAccessibleName(snippet);
    m_button->setAccessibleDescription(place);
}

void SearchResultRow::open()
{
    // Opens the result last given to refresh, by its space, idea and block.
    lists::openPlace(m_objects.router, m_result.spaceId, m_result.ideaId, m_result.blockId);
}

// ---- SearchView

SearchView::SearchView(const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_run(new SearchRun(objects.backend, objects.clock, this))
    , m_focused(new FocusFlag(this))
    , m_rows([](const Entry &entry) { return entry.key; },
          [this](const Entry &) -> QWidget * { return new SearchResultRow(m_objects, m_list); },
          [](QWidget *row, const Entry &entry) {
              // The key has already decided which row widget this entry reuses; here only its
              // texts are filled from the record.
              static_cast<SearchResultRow *>(row)->refresh(entry.record);
          },
          [](const Entry &a, const Entry &b) {
              // Two entries count as the same only when their keys match and their records pass
              // JSON::equalSharing.
              return a.key == b.key && JSON::equalSharing(a.record, b.record);
          })
{
    const Copy &copy = copyOf(objects);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    // The field's focus is tied to m_focused, so setting that flag to true focuses the field.
    m_field = new TarnuField(copy[u"mac.searchPlaceholder"],
        {.symbol = QStringLiteral("magnifyingglass"),
            .style = Style::fieldSearch,
            .height = 44,
            .clearable = true},
        FocusLink::toBool(m_focused));
    m_field->setAccessibleName(copy[u"t.shell.search"]);
    m_field->editor()->setAccessibleName(copy[u"t.shell.search"]);
    stack->addWidget(m_field);
    m_loading = new Card();
    // While the first answer for a query is awaited, three skeleton rows stand in for results.
    m_loading->addWidget(new SkeletonRows({.count = 3}));
    m_list = new Card();
    m_noResults
        = new StateView(copy[u"t.searchOverlay.noResults"], std::nullopt, QStringLiteral("magnifyingglass"));
    // All three panels sit in one stack. In the idle state refresh hides every one of them.
    stack->addWidget(m_loading);
    stack->addWidget(m_list);
    stack->addWidget(m_noResults);

    m_page = new Page(copy[u"t.shell.search"], std::nullopt, nullptr, content, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);

    // refresh runs straight after the run sees the new text. Cutting the query below two
    // characters therefore moves to idle at once, even though the old subscription's results
    // remain.
    connect(m_field, &TarnuField::textChanged, this, [this](const QString &text) {
        m_run->setQuery(text);
        refresh();
    });
    connect(m_run->results(), &Live::valueChanged, this, &SearchView::refresh);
    connect(m_objects.prefs, &Prefs::copyChanged, this, &SearchView::retranslate);
    // An empty first query leaves the effective query empty, so the page starts idle with nothing
    // sent.
    m_run->setQuery(QString());
    refresh();
}

SearchView::~SearchView() = default;

QList<SearchResultRow *> SearchView::rows() const
{
    QList<SearchResultRow *> rows;
    for (QWidget *row : m_rows.rows())
        rows.append(static_cast<SearchResultRow *>(row));
    return rows;
}

void SearchView::setQuery(const QString &text)
{
    m_field->setText(text);
}

void SearchView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Focus is asked for on the first show only; later shows keep whatever focus the user left.
    if (m_focusAsked)
        return;
    m_focusAsked = true;
    // On the next turn, once the page is in its window.
    QTimer::singleShot(0, this, [this] { m_focused->setValue(true); });
}

void SearchView::refresh()
{
    const std::optional<JSON> &value = m_run->results()->value();
    // With no answer yet, the record list is empty.
    const JSON results = value ? Records::member(*value, "results", JSON::Kind::Array) : JSON();
    const QList<JSON> records(results.begin(), results.end());
    // Short query: idle, whatever results remain. Searchable with no value: loading. Otherwise the
    // record count chooses. The run keeps old values on show, so the previous results stay visible
    // in the results state until the new answer replaces them.
    if (!m_run->active())
        m_state = State::idle;
    else if (!value)
        m_state = State::loading;
    else
        m_state = records.isEmpty() ? State::noResults : State::results;

    // Rows are rebuilt even when the list card is hidden, so they already match the records when
    // it shows.
    const QList<QWidget *> &rows = m_rows.update(keyed(records));
    m_rows.arrange(m_list->content());
    // Runs after every update, so a row that has just become first loses its rule and a former
    // first row gets it back.
    lists::RuledRow::markFirst(rows);

    m_loading->setVisible(m_state == State::loading);
    m_list->setVisible(m_state == State::results);
    m_noResults->setVisible(m_state == State::noResults);
}

void SearchView::retranslate()
{
    const Copy &copy = copyOf(m_objects);
    m_page->titleLabel()->setText(copy[u"t.shell.search"]);
    m_field->setPlaceholder(copy[u"mac.searchPlaceholder"]);
    m_field->setAccessibleName(copy[u"t.shell.search"]);
    m_field->editor()->setAccessibleName(copy[u"t.shell.search"]);
    m_noResults->titleLabel()->setText(copy[u"t.searchOverlay.noResults"]);
    // Each row is refilled from the record it was built with, so its texts are made again after
    // the copy changes.
    for (const QString &key : m_rows.keys())
        static_cast<SearchResultRow *>(m_rows.row(key))->refresh(m_rows.item(key).record);
}

} // namespace tarnu
