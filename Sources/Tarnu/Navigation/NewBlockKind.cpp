/*
 * Maps each NewBlockKind to its raw text, symbol name and copy key. newBlockKindFromRaw inverts
 * rawValue by trying every kind in allNewBlockKinds, so a text matches only when it equals a raw
 * value exactly.
 */
#include "Tarnu/Navigation/NewBlockKind.h"

namespace tarnu {

QString rawValue(NewBlockKind kind)
{
    switch (kind) {
    case NewBlockKind::poll:
        return QStringLiteral("poll");
    case NewBlockKind::checklist:
        return QStringLiteral("checklist");
    case NewBlockKind::highlight:
        return QStringLiteral("highlight");
    case NewBlockKind::link:
        return QStringLiteral("link");
    }
    // Reached only for a value outside the four cases, which yields an empty string.
    return {};
}

std::optional<NewBlockKind> newBlockKindFromRaw(const QString &raw)
{
    for (NewBlockKind kind : allNewBlockKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString symbolName(NewBlockKind kind)
{
    switch (kind) {
    case NewBlockKind::poll:
        return QStringLiteral("chart.bar");
    case NewBlockKind::checklist:
        return QStringLiteral("checklist");
    case NewBlockKind::highlight:
        return QStringLiteral("seal");
    case NewBlockKind::link:
        return QStringLiteral("link");
    }
    return {};
}

QString titleKey(NewBlockKind kind)
{
    return QStringLiteral("ui.inserter.") + rawValue(kind);
}

const QList<NewBlockKind> &allNewBlockKinds()
{
    // A function-local static, built once on the first call and shared by every caller through the
    // returned reference.
    static const QList<NewBlockKind> kinds {
        NewBlockKind::poll, NewBlockKind::checklist, NewBlockKind::highlight, NewBlockKind::link};
    return kinds;
}

} // namespace tarnu
