// The keyboard model of an open menu: which key does what, and where the highlight moves.
// Pure functions over the item list, so every rule can be checked in a table.
#pragma once

#include "Tarnu/Overlay/MenuItem.h"

#include <QString>
#include <Qt>

#include <optional>

namespace tarnu::MenuKeys {

enum class Command {
    Ignore, // swallowed, nothing happens (left/right, Tab, digits, punctuation…)
    CloseAndPass, // a Ctrl chord: the menu closes at once and the key goes on to the app's commands
    Choose, // Return, Enter, Space
    Close, // Escape: fade out
    Down,
    Up,
    Jump, // a letter: type-ahead
};

struct Interpretation {
    Command command = Command::Ignore;
    QString letter; // for Jump: the typed letter, one code point
};

// `text` is the key event's text. A letter typed with Alt may come without text: then the key
// code of A–Z stands in.
Interpretation interpret(int key, Qt::KeyboardModifiers modifiers, const QString &text);

// The arrows: over enabled actions only, wrapping at both ends. With nothing (or something not
// choosable) highlighted, down starts at the first and up at the last. No candidates: unchanged.
std::optional<int> move(const MenuItems &items, std::optional<int> highlighted, int step);

// Type-ahead: the next enabled action after the highlight (wrapping, the highlighted row
// itself last) whose title begins with `letter`, compared in Unicode lower case. No match:
// the highlight stays.
std::optional<int> jump(const MenuItems &items, std::optional<int> highlighted, const QString &letter);

} // namespace tarnu::MenuKeys
