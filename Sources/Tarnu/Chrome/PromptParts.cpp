/*
 * Builds the bare pieces of a prompt card: a content widget holding only the message text, and an
 * empty footer whose horizontal button row, spaced 8 points, the caller fills.
 */
#include "Tarnu/Chrome/PromptParts.h"

#include "Tarnu/Kit/Txt.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnu {

PromptParts PromptParts::make()
{
    PromptParts parts {};
    parts.text = new Txt(QString(), Style::secondaryBody);
    parts.content = new QWidget;
    auto *column = new QVBoxLayout(parts.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(parts.text);

    parts.footer = new QWidget;
    parts.buttons = new QHBoxLayout(parts.footer);
    parts.buttons->setContentsMargins(0, 0, 0, 0);
    parts.buttons->setSpacing(8);
    return parts;
}

} // namespace tarnu
