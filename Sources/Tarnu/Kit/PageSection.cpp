#include "Tarnu/Kit/PageSection.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Overline.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnu {

PageSection::PageSection(const QString &title, QWidget *trailing, QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(8); // the flexible space between title and control is at least 8
    m_title = new Overline(title);
    Accessible::setRole(m_title, QAccessible::Heading);
    // Centred rows put the overline on the same baseline as a compact control's label.
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    if (trailing)
        header->addWidget(trailing, 0, Qt::AlignVCenter);
    m_column->addLayout(header);
    // Given more height than it needs, the section keeps its body right under the header.
    m_column->addStretch(1);
    if (content)
        setContent(content);
}

void PageSection::setContent(QWidget *content)
{
    if (m_contentWidget) {
        m_column->removeWidget(m_contentWidget);
        m_contentWidget->deleteLater();
    }
    m_contentWidget = content;
    if (content)
        m_column->insertWidget(1, content);
}

} // namespace tarnu
