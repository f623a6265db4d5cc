// One row of the command palette: an action of the shell, a space, or a search result.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tarnu {

struct PaletteEntry {
    QString id; // unique within one list: the row's identity and scroll target
    QString group; // the translated title of its group; neighbours of one group share a header
    QString title;
    // Whether the title is text people wrote (a space's topic, a result's snippet): drawn in its
    // own direction rather than the interface's.
    bool userTitle = false;
    // The second line. Search results always have one, even when it is empty, and are drawn
    // taller for it.
    std::optional<QString> detail;
    std::optional<QString> symbol; // a symbol name for the icon
    std::optional<QString> glyph; // a space's name for its letter mark; replaces the symbol
    std::optional<QString> shortcut; // a key hint at the row's end ("⌘N")
    // What choosing the entry does. The palette calls it only after it has closed.
    std::function<void()> run;
};

} // namespace tarnu
