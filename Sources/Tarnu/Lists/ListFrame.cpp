#include "Tarnu/Lists/ListFrame.h"

#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"

#include <QVBoxLayout>

namespace tarnu::lists {

RuledRow::RuledRow(qreal ruleInset, QWidget *parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_rule = new Hairline(ruleInset, this);
    m_column->addWidget(m_rule);
}

void RuledRow::setFirst(bool first)
{
    m_rule->setVisible(!first);
}

void RuledRow::markFirst(const QList<QWidget *> &rows)
{
    for (int i = 0; i < rows.size(); ++i)
        static_cast<RuledRow *>(rows[i])->setFirst(i == 0);
}

ListFrame::ListFrame(QWidget *host, const QString &title, QWidget *trailing, int skeletonRows, bool avatars,
    const QString &emptyTitle, const QString &emptySymbol, QWidget *list)
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    loading = new Card(0);
    loading->addWidget(new SkeletonRows(skeletonRows, avatars));
    empty = new Card(0);
    emptyState = new StateView(emptyTitle, std::nullopt, emptySymbol);
    empty->addWidget(emptyState);
    stack->addWidget(loading);
    stack->addWidget(empty);
    stack->addWidget(list);

    page = new Page(title, std::nullopt, trailing, content, host);
    auto *outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
}

} // namespace tarnu::lists
