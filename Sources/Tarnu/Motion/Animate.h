// Whether a change moves to its new state or jumps there: what callers pass where a view can do
// either (a menu closing, a list taking its new rows, a section opening).
#pragma once

namespace tarnu {

enum class Animate { No, Yes };

} // namespace tarnu
