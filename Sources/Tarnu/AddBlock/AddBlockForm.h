// What the add-block sheet holds for each kind of block, whether it may be sent, and the content
// it sends: pure functions of the typed texts, so every rule is tested without widgets.
#pragma once

#include "Tarnu/Navigation/Router.h"
#include "TarnuCore/JSON/JSON.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tarnu::AddBlockForm {

// The sheet's texts. `title` is the question, the checklist's title, the decision or the link's
// title; `detail` the decision's rationale or the link's address; `items` the poll's options or
// the checklist's rows.
struct Input {
    NewBlockKind kind = NewBlockKind::poll;
    QString title;
    QString detail;
    QStringList items;
};

// One text field of the sheet.
struct Field {
    // The copy key of its hint; empty for a hint that reads the same in every language.
    QString hintKey {};
    // The hint when it is not translated (a link's "https://").
    QString hint {};
    // The copy key of its name for screen readers ("mac.a11y.field.question").
    QString nameKey {};
    int lines = 1;
    // Which of the input's texts it holds.
    enum class Holds { title, detail } holds = Holds::title;
};

// The sheet of one kind: its fields in order, then its rows (poll options, checklist rows).
struct Form {
    QList<Field> fields {};
    // How many rows the sheet may grow to; 0 for a kind without rows.
    int rowLimit = 0;
    // The copy keys of a row's hint and reader name (both with {n}), and of the add-row button.
    QString rowHintKey {};
    QString rowNameKey {};
    QString addRowKey {};
};

// The sheet of `kind`: a poll's question and up to 5 options, a checklist's title and up to 20
// rows, a decision's text and reasoning, a link's address and title.
const Form &form(NewBlockKind kind);

// How many rows the sheet may grow to: 5 options for a poll, 20 rows for a checklist, none for
// the kinds without rows.
int rowLimit(NewBlockKind kind);
// Whether the kind's second part is the list of rows.
bool hasRows(NewBlockKind kind);

// The rows that are not blank, each trimmed, in their order.
QStringList filled(const QStringList &items);

// The address a link is made for: the trimmed text, with "https://" in front when it names no
// scheme ("://"), accepted only as an http or https address with a host.
std::optional<QUrl> url(const QString &typed);

// Whether the sheet may be sent: a poll needs a question and two options, a checklist one row,
// a decision its text, a link an accepted address.
bool valid(const Input &input);

// The new block's content, in the format the block bodies read (trimmed, cut to each member's
// length, rows numbered from 1 among the kept rows).
JSON content(const Input &input);

} // namespace tarnu::AddBlockForm
