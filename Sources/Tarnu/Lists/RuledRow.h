// A row of the inbox's and the actions page's list cards, with a rule between it and the row
// above.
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

} // namespace lists
} // namespace tarnu
