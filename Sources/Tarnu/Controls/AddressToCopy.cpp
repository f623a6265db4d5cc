/*
 * Lays out a read-only compact field and a soft button in one row. setAddress puts the encoded
 * address in the field and resets the button. copy puts the same encoded text on the clipboard and
 * sets m_justCopied. setLabels then picks the copied label or the copy label by that flag.
 */
#include "Tarnu/Controls/AddressToCopy.h"

#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/TarnuButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>

namespace tarnu {

AddressToCopy::AddressToCopy(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("addressToCopy"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_field = new TarnuField(QString(), {.style = Style::fieldCompact, .height = 32}, FocusLink::none());
    m_field->setObjectName(QStringLiteral("address"));
    m_field->setFixedWidth(kFieldWidth);
    // Only when the field's editor is a line edit is it made read-only and set left to right.
    if (auto *line = qobject_cast<QLineEdit *>(m_field->editor())) {
        line->setReadOnly(true);
        // An address reads left to right in either language.
        line->setLayoutDirection(Qt::LeftToRight);
    }
    m_copy = new TarnuButton(QString(), TarnuButton::Kind::soft, TarnuButton::Size::compact);
    m_copy->setObjectName(QStringLiteral("copyAddress"));
    connect(m_copy, &QAbstractButton::clicked, this, &AddressToCopy::copy);
    row->addWidget(m_field);
    row->addWidget(m_copy);
}

void AddressToCopy::setAddress(const QUrl &address)
{
    m_address = address;
    // Cleared before the labels are applied, so a new address shows the copy label again.
    m_justCopied = false;
    setLabels(m_copyLabel, m_copiedLabel);
    m_field->setText(QString::fromUtf8(address.toEncoded()));
    if (auto *line = qobject_cast<QLineEdit *>(m_field->editor()))
        line->setCursorPosition(0);
    m_field->setAccessibleName(QString::fromUtf8(address.toEncoded()));
}

void AddressToCopy::setLabels(const QString &copy, const QString &copied)
{
    m_copyLabel = copy;
    m_copiedLabel = copied;
    m_copy->setText(m_justCopied ? copied : copy);
    m_copy->setAccessibleName(m_justCopied ? copied : copy);
}

void AddressToCopy::copy()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromUtf8(m_address.toEncoded()));
    m_justCopied = true;
    setLabels(m_copyLabel, m_copiedLabel);
}

} // namespace tarnu
