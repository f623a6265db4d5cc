/*
 * Shows a file block as its file name alone, in one body-style text with no margins; the
 * constructor builds it and setBlock rewrites the name on each update.
 */
#include "Tarnu/Blocks/FileBody.h"

#include "Tarnu/Kit/UserText.h"
#include "TarnuCore/Records/Block.h"

#include <QVBoxLayout>

namespace tarnu {

FileBody::FileBody(const JSON &block, QWidget *parent)
    : BlockBody(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_name = new UserText(Style::body, this);
    layout->addWidget(m_name);
    // The name is filled here, from the same "fileName" text a later update reads.
    FileBody::setBlock(block);
}

void FileBody::setBlock(const JSON &block)
{
    m_name->setUserText(Block::text(Block::content(block), "fileName"));
}

} // namespace tarnu
