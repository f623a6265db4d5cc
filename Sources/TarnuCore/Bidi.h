// The direction of text people wrote, and keeping it from reordering a sentence that quotes it.
#pragma once

#include <QString>

namespace tarnu::Bidi {

// The direction of `text`: that of its first strong letter outside any isolate, `fallback` when
// it has none (digits, symbols, an empty text).
Qt::LayoutDirection direction(const QString &text, Qt::LayoutDirection fallback);
// `text` between first-strong isolate and pop directional isolate, for a sentence that quotes it;
// the isolates of its own are balanced inside (a pop that opens nothing is dropped, one left open
// is closed), so that no text can end the quote early or leave it open.
QString isolate(const QString &text);

} // namespace tarnu::Bidi
