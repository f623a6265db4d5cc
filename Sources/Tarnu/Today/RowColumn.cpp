/*
 * Shows a list of rows in a card's column, with a hairline between each neighbouring pair. The row
 * widgets are owned by the caller. Rows that drop out of the list are hidden, not deleted, and
 * hairlines are created as needed and then reused, never freed.
 */
#include "Tarnu/Today/RowColumn.h"

#include <QVBoxLayout>

#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Hairline.h"

#include <algorithm>

namespace tarnu {

RowColumn::RowColumn(Card *card, Options options)
    : m_card(card)
    , m_inset(options.ruleInset)
{
}

void RowColumn::show(const QList<QWidget *> &rows)
{
    // The same rows in the same order need no relayout.
    if (rows == m_rows)
        return;
    QVBoxLayout *column = m_card->content();
    // Deletes only the layout items; the widgets they held stay alive.
    while (QLayoutItem *item = column->takeAt(0))
        delete item;
    for (QWidget *old : std::as_const(m_rows)) {
        if (!rows.contains(old))
            old->hide();
    }
    // Three rows need two hairlines; for an empty list, the target is -1 and nothing is made.
    while (m_hairlines.size() < rows.size() - 1)
        m_hairlines.append(new Hairline({.inset = m_inset}, m_card));
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            column->addWidget(m_hairlines.at(i - 1));
            m_hairlines.at(i - 1)->show();
        }
        if (rows.at(i)->parentWidget() != m_card)
            rows.at(i)->setParent(m_card);
        column->addWidget(rows.at(i));
        rows.at(i)->show();
    }
    // For example, two rows with four hairlines made hides indices 1 to 3; with no rows it starts
    // at 0 and hides all of them.
    for (qsizetype i = std::max<qsizetype>(0, rows.size() - 1); i < m_hairlines.size(); ++i)
        m_hairlines.at(i)->hide();
    m_rows = rows;
}

int RowColumn::hairlines() const
{
    // Counts the hairlines in use, so one row or none gives 0.
    return int(std::max<qsizetype>(0, m_rows.size() - 1));
}

} // namespace tarnu
