// What the inbox and actions pages share: rows of a list card with a rule between them, and the
// page that shows the loading skeleton, the empty state or the list.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace tarnu {

class Card;
class Hairline;
class Page;
class StateView;

namespace lists {

// A row of a list card: a hairline above it from `ruleInset` on (where the row's texts begin),
// hidden on the first row.
class RuledRow : public QWidget {
public:
    // The first row of the card has no rule above it.
    void setFirst(bool first);
    Hairline *rule() const { return m_rule; }

    // Tells each of `rows` (RuledRows, in order) whether it comes first.
    static void markFirst(const QList<QWidget *> &rows);

protected:
    RuledRow(qreal ruleInset, QWidget *parent);
    // The row's column, under the rule.
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
    Hairline *m_rule;
};

// The page of a list: its title and trailing controls, and under them one of three things: a
// skeleton of `skeletonRows` rows while loading, the empty state, or `list`.
// The page fills `host`.
struct ListFrame {
    ListFrame(QWidget *host, const QString &title, QWidget *trailing, int skeletonRows, bool avatars,
        const QString &emptyTitle, const QString &emptySymbol, QWidget *list);

    Page *page;
    Card *loading;
    Card *empty;
    StateView *emptyState;
};

} // namespace lists
} // namespace tarnu
