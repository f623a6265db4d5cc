// The body of a block card: the part under the header that belongs to the block's type. The card
// chooses one by type through `BlockBodies::make` and keeps it across live updates of its block.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/Records/Block.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace tarnu {

class Txt;

// What the user may do in the block's space (the room record's two rights).
struct BlockRights {
    bool canEdit = false;
    bool canComment = false;
    // The space's host, while the space is not in the trash: finalises and reopens decisions.
    bool canDecide = false;
    // The three rights as the room record gives them.
    static BlockRights of(const JSON &room);
    friend bool operator==(const BlockRights &, const BlockRights &) = default;
};

class BlockBody : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A new record of the same block (same id, same type): the body updates in place, keeping
    // whatever the user has open or typed in it.
    virtual void setBlock(const JSON &block) = 0;
    virtual void setRights(const BlockRights &) { }
};

// A body drawn wholly from its block and the rights: a new record or new rights redraw it.
class RedrawnBody : public BlockBody {
    Q_OBJECT
public:
    RedrawnBody(const JSON &block, const BlockRights &rights, QWidget *parent)
        : BlockBody(parent)
        , m_block(block)
        , m_rights(rights)
    {
    }

    void setBlock(const JSON &block) final
    {
        m_block = block;
        refresh();
    }
    void setRights(const BlockRights &rights) final
    {
        m_rights = rights;
        refresh();
    }

protected:
    virtual void refresh() = 0;

    JSON m_block;
    BlockRights m_rights;
};

// Entry rows one list draws at most: as many as the longest list the client writes (a checklist
// of 100). A list far longer (written by a peer or an older client) draws this many and a line
// counting the rest.
inline constexpr qsizetype kMaxElementRows = Block::kChecklistItemCount;

// A long list is taken a turn of the event loop at a time, the turns a frame apart, so that what
// is made is painted first and input is read between: its entries counted so many a turn (a
// couple of milliseconds of reading records), its rows made so many a turn (more than a tall
// window shows).
inline constexpr qsizetype kElementsCountedPerTurn = 20000;
inline constexpr qsizetype kElementRowsPerTurn = 24;
inline constexpr int kElementTurnMs = 16;

// The line after a list cut at kMaxElementRows, counting the `total - kMaxElementRows` entries
// not shown: made in `parent` when first needed and kept last in `layout`; hidden when nothing is
// cut.
void countRest(Txt *&line, QWidget *parent, QBoxLayout *layout, qsizetype total, const Copy &copy);

namespace BlockBodies {

using Maker
    = std::function<BlockBody *(const JSON &block, const BlockRights &rights, const Objects &objects)>;

// The body for a block of `type` (compared exactly), as its row in BlockKinds makes it, or null
// for a type that shows the header only.
BlockBody *make(const QString &type, const JSON &block, const BlockRights &rights, const Objects &objects);
// Whether `type` has a body.
bool has(const QString &type);

} // namespace BlockBodies

} // namespace tarnu
