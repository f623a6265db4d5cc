// A screen reader attached to the client, as far as a suite can have one: accessibility is on,
// and every notice the client or Qt sends is read the way a reader reads it (the interface it
// names with its role, texts, states, place and actions; its parent and its place there; its
// children), at once, and again at the next turn of the event loop, when a reader across the
// bus comes to ask. Suites that drive whole screens with keys and clicks start it, so that a
// notice about a view on its way out, or an interface left pointing at a freed view, fails
// under the sanitizers.
#pragma once

#include <QtGlobal>

namespace tarnu::test::ScreenReader {

// Turns accessibility on and starts reading; later calls do nothing.
void start();

// How many notices the reader has read so far.
qint64 noticesRead();

} // namespace tarnu::test::ScreenReader
