// What the command palette lists for a query: the shell's actions, the user's spaces and the
// search results for ideas and blocks, filtered and ordered without any scoring.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Palette/Entry.h"
#include "TarnuCore/JSON/JSON.h"

namespace tarnu {

class Prefs;
class Router;
class SpaceCommands;

namespace palette {

// The state an entry list is built from. The entries' actions act on `router`, `spaceCommands`
// and `prefs`; an entry run after its object is gone does nothing.
struct Sources {
    Required<Router> router;
    Required<SpaceCommands> spaceCommands;
    Required<Prefs> prefs;
    QList<JSON> cards; // the hub's cards, in the hub's order
    std::optional<JSON> results; // the latest answer of "search:query"; none before the first
    bool dark = false; // the palette in force is the dark one
};

// Without a query: the actions (at most 6), then the first 5 spaces. With one: the matching
// spaces (at most 8), the search results (from 2 characters on; ideas before blocks), then the
// matching actions. Pure: nothing is cached and nothing happens until an entry runs.
QList<PaletteEntry> entries(const QString &query, const Sources &sources);

// The pieces, in the order the list puts them when a query is typed.
QList<PaletteEntry> actions(const QString &foldedQuery, const Sources &sources);
QList<PaletteEntry> spaces(const QString &foldedQuery, const Sources &sources);
QList<PaletteEntry> results(const QString &foldedQuery, const Sources &sources);

inline constexpr int kActionCap = 6;
inline constexpr int kSpacesWithoutQuery = 5;
inline constexpr int kSpacesWithQuery = 8;
inline constexpr int kMinSearchLength = 2;

} // namespace palette

} // namespace tarnu
