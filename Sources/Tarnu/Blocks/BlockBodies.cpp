/*
 * Three helpers live here: one derives a block's three rights from its room record, one keeps the
 * count line that follows a cut list, and one looks up the body maker of a block type in
 * BlockKinds.
 */
#include "Tarnu/Blocks/BlockBody.h"

#include "Tarnu/Blocks/BlockKinds.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Room.h"

#include <QBoxLayout>

namespace tarnu {

BlockRights BlockRights::of(const JSON &room)
{
    return {.canEdit = Room::canEdit(room),
        .canComment = Room::canComment(room),
        .canDecide = Room::role(room) == QStringLiteral("host") && !Room::isTrashed(room)};
}

void countRest(Txt *&line, QWidget *parent, QBoxLayout *layout, qsizetype total, const Copy &copy)
{
    // With the 100-row cap, a total of 130 gives a rest of 30, and the line reads the
    // "blocks.meta.moreRows" count for 30. A total of 100 or fewer hides the line if it exists.
    const qsizetype rest = total - kMaxElementRows;
    if (rest <= 0) {
        if (line)
            line->hide();
        return;
    }
    if (!line)
        line = new Txt(QString(), Style::mutedCaption, parent);
    // Removing and then re-adding the line moves it to the end of the layout, after any rows added
    // since it was made.
    layout->removeWidget(line);
    layout->addWidget(line);
    line->setText(copy.count(u"blocks.meta.moreRows", rest));
    line->show();
}

namespace BlockBodies {

BlockBody *make(const QString &type, const JSON &block, const BlockRights &rights, const Objects &objects)
{
    const BlockKind *kind = BlockKinds::of(type);
    return kind && kind->body ? kind->body(block, rights, objects) : nullptr;
}

bool has(const QString &type)
{
    const BlockKind *kind = BlockKinds::of(type);
    return kind && kind->body;
}

} // namespace BlockBodies

} // namespace tarnu
