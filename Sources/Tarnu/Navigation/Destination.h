// The values navigation is made of: what the main window shows, the sheet over it, the column
// that takes the arrow keys and the commands for the open space.
#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include "Tarnu/Navigation/NewBlockKind.h"

namespace tarnu {

// What the main window shows.
class Destination {
public:
    enum class Kind { today, inbox, actions, search, space };

    Destination() = default; // today
    static Destination today() { return Destination(Kind::today); }
    static Destination inbox() { return Destination(Kind::inbox); }
    static Destination actions() { return Destination(Kind::actions); }
    static Destination search() { return Destination(Kind::search); }
    static Destination space(const QString &id) { return Destination(Kind::space, id); }

    Kind kind() const { return m_kind; }
    bool isSpace() const { return m_kind == Kind::space; }
    // The space id; empty for every other kind.
    const QString &spaceId() const { return m_spaceId; }

    friend bool operator==(const Destination &, const Destination &) = default;

private:
    explicit Destination(Kind kind, QString id = {})
        : m_kind(kind)
        , m_spaceId(std::move(id))
    {
    }
    Kind m_kind = Kind::today;
    QString m_spaceId;
};

inline size_t qHash(const Destination &destination, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(destination.kind()), destination.spaceId());
}

// The sheet shown over the main window.
class Modal {
public:
    enum class Kind { addBlock, newSpace, palette };

    static Modal addBlock(NewBlockKind kind, const QString &ideaId)
    {
        return Modal(Kind::addBlock, kind, ideaId);
    }
    static Modal newSpace() { return Modal(Kind::newSpace); }
    static Modal palette() { return Modal(Kind::palette); }

    Kind kind() const { return m_kind; }
    // The block kind and idea of an add-block sheet; poll and empty for the other sheets.
    NewBlockKind blockKind() const { return m_blockKind; }
    const QString &ideaId() const { return m_ideaId; }

    friend bool operator==(const Modal &, const Modal &) = default;

private:
    explicit Modal(Kind kind, NewBlockKind blockKind = NewBlockKind::poll, QString ideaId = {})
        : m_kind(kind)
        , m_blockKind(blockKind)
        , m_ideaId(std::move(ideaId))
    {
    }
    Kind m_kind;
    NewBlockKind m_blockKind;
    QString m_ideaId;
};

// The column of the main window that receives the arrow keys.
enum class Pane { sidebar, ideas, content };

// A command for the open space's idea list.
enum class SpaceCommand { newIdea, nextIdea, previousIdea, moveUp, moveDown, deleteIdea };

inline size_t qHash(Pane pane, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(pane), seed);
}
inline size_t qHash(SpaceCommand command, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(command), seed);
}

} // namespace tarnu

Q_DECLARE_METATYPE(tarnu::SpaceCommand)
