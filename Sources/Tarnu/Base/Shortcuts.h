// The key texts the design writes ("⌘K", "⇧⌘N", "⌃⌘S", "⌘⌫", "esc", "↑↓"…) turned into the keys
// pressed on this desktop and the text that key hints, tooltips and menu rows show.
//   ⌘ → Ctrl   ⌥ → Alt   ⇧ → Shift   ⌃ → Alt (so ⌃⌘S is Ctrl+Alt+S)
//   ↩ Enter, ⌫ Backspace, ⌦ Delete, esc Esc, ⇥ Tab, arrows stay arrows.
// Presses that Linux desktops keep for themselves are moved: ⌥⌘↑/⌥⌘↓ (move the idea) is
// Ctrl+Shift+↑/↓, since Ctrl+Alt+↑/↓ switches workspaces.
#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

namespace tarnu::Shortcuts {

// The key press for a design key text; empty when the text is not one press (such as "↑↓") or
// holds a sign this table does not know.
QKeySequence sequence(const QString &glyphs);

// The text a key hint shows: "⇧⌘N" → "Ctrl+Shift+N", "esc" → "Esc", "↑↓" → "↑↓". A text this
// table cannot read is shown as it stands.
QString hint(const QString &glyphs);

// Whether a key press (Qt key code and modifiers, keypad flag ignored) is the design's `glyphs`.
bool matches(int key, Qt::KeyboardModifiers modifiers, const QString &glyphs);

// Every key text the design uses, for tests and the gallery.
QStringList designKeys();

} // namespace tarnu::Shortcuts
