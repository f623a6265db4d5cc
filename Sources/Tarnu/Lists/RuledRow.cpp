/*
 * Builds a list row whose column starts with a hairline rule, and hides that rule on the first row
 * so that only rows after the first are ruled.
 */
#include "Tarnu/Lists/RuledRow.h"

#include "Tarnu/Kit/Hairline.h"

#include <QVBoxLayout>

namespace tarnu::lists {

RuledRow::RuledRow(qreal ruleInset, QWidget *parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_rule = new Hairline({.inset = ruleInset}, this);
    m_column->addWidget(m_rule);
}

void RuledRow::setFirst(bool first)
{
    m_rule->setVisible(!first);
}

void RuledRow::markFirst(const QList<QWidget *> &rows)
{
    // Every entry is cast to RuledRow without a check, so each must be one; only index 0 loses its
    // rule.
    for (int i = 0; i < rows.size(); ++i)
        static_cast<RuledRow *>(rows[i])->setFirst(i == 0);
}

} // namespace tarnu::lists
