// The body of a block card: the part under the header that belongs to the block's type. The card
// chooses one by type through `BlockBodies::make` and keeps it across live updates of its block.
#pragma once

#include "Tarnu/Objects.h"
#include "TarnuCore/JSON.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace tarnu {

// What the user may do in the block's space (the room record's two rights).
struct BlockRights {
    bool canEdit = false;
    bool canComment = false;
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

namespace BlockBodies {

using Maker
    = std::function<BlockBody *(const JSON &block, const BlockRights &rights, const Objects &objects)>;

// The body for a block of `type` (compared exactly), or null for a type that shows the header
// only. Every body type has one entry here.
BlockBody *make(const QString &type, const JSON &block, const BlockRights &rights, const Objects &objects);
// Whether `type` has a body.
bool has(const QString &type);

} // namespace BlockBodies

} // namespace tarnu
