#include "Tarnu/Blocks/BlockBody.h"

#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Blocks/DecisionBody.h"
#include "Tarnu/Blocks/LinkBody.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Blocks/ProsConsBody.h"
#include "Tarnu/Blocks/TimerBody.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Room.h"

#include <QBoxLayout>
#include <QHash>
#include <QVBoxLayout>

namespace tarnu {

namespace {

// A file shows its name and nothing else.
class FileBody final : public BlockBody {
public:
    explicit FileBody(const JSON &block)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_name = new UserText(TypeScale::body, std::nullopt, &ColorScheme::ink, true, this);
        layout->addWidget(m_name);
        FileBody::setBlock(block);
    }

    void setBlock(const JSON &block) override
    {
        m_name->setUserText(Block::text(Block::content(block), "fileName"));
    }

private:
    UserText *m_name;
};

const QHash<QString, BlockBodies::Maker> &makers()
{
    // One body per known type; a type without an entry (one this client does not know) shows the
    // card's header alone.
    static const QHash<QString, BlockBodies::Maker> table {
        {QStringLiteral("comment"),
            [](const JSON &block, const BlockRights &rights, const Objects &objects) -> BlockBody * {
                return new CommentBody(block, rights, objects);
            }},
        {QStringLiteral("poll"),
            [](const JSON &block, const BlockRights &rights, const Objects &objects) -> BlockBody * {
                return new PollBody(block, rights, objects);
            }},
        {QStringLiteral("pros-cons"),
            [](const JSON &block, const BlockRights &, const Objects &objects) -> BlockBody * {
                return new ProsConsBody(block, objects);
            }},
        {QStringLiteral("checklist"),
            [](const JSON &block, const BlockRights &rights, const Objects &objects) -> BlockBody * {
                return new ChecklistBody(block, rights, objects);
            }},
        {QStringLiteral("highlight"),
            [](const JSON &block, const BlockRights &rights, const Objects &objects) -> BlockBody * {
                return new DecisionBody(block, rights, objects);
            }},
        {QStringLiteral("link"),
            [](const JSON &block, const BlockRights &, const Objects &) -> BlockBody * {
                return new LinkBody(block);
            }},
        {QStringLiteral("timer"),
            [](const JSON &block, const BlockRights &, const Objects &) -> BlockBody * {
                return new TimerBody(block);
            }},
        {QStringLiteral("file"),
            [](const JSON &block, const BlockRights &, const Objects &) -> BlockBody * {
                return new FileBody(block);
            }},
    };
    return table;
}

} // namespace

BlockRights BlockRights::of(const JSON &room)
{
    return {.canEdit = Room::canEdit(room),
        .canComment = Room::canComment(room),
        .canDecide = Room::role(room) == QStringLiteral("host") && !Room::isTrashed(room)};
}

void countRest(Txt *&line, QWidget *parent, QBoxLayout *layout, qsizetype total, const Copy &copy)
{
    const qsizetype rest = total - kMaxElementRows;
    if (rest <= 0) {
        if (line)
            line->hide();
        return;
    }
    if (!line)
        line = new Txt(QString(), TypeScale::caption, std::nullopt, &ColorScheme::inkMuted, parent);
    layout->removeWidget(line);
    layout->addWidget(line);
    line->setText(copy.count(u"blocks.meta.moreRows", rest));
    line->show();
}

namespace BlockBodies {

BlockBody *make(const QString &type, const JSON &block, const BlockRights &rights, const Objects &objects)
{
    const auto it = makers().constFind(type);
    return it == makers().cend() ? nullptr : (*it)(block, rights, objects);
}

bool has(const QString &type)
{
    return makers().contains(type);
}

} // namespace BlockBodies

} // namespace tarnu
