// The kinds of block people add from the add-block menu, with their names, symbols and titles.
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace tarnu {

// The kind of block the add-block sheet creates. Its raw text is the case name and the block's
// "type" on the server; `highlight` is the decision block.
enum class NewBlockKind { poll, checklist, highlight, link };

// The kind's identity: "poll", "checklist", "highlight" or "link".
QString rawValue(NewBlockKind kind);
// Only those four texts, written exactly so, name a kind.
std::optional<NewBlockKind> newBlockKindFromRaw(const QString &raw);
// The symbol of the kind's menu item and sheet header ("chart.bar", "checklist", "seal", "link").
QString symbolName(NewBlockKind kind);
// The copy key of the kind's name ("ui.inserter.poll" …).
QString titleKey(NewBlockKind kind);
// Every kind, in case order.
const QList<NewBlockKind> &allNewBlockKinds();
inline size_t qHash(NewBlockKind kind, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(kind), seed);
}

} // namespace tarnu
