// What the suites read of a body's sliced layout: a long body is laid out a slice at a time
// from the event loop; whether slices remain for the current width, and how many were laid out.
#pragma once

#include "Tarnu/Body/BodyView.h"

namespace tarnu {

struct BodyViewProbe {
    static bool layingOut(const BodyView *view) { return view->layingOut(); }
    static int slices(const BodyView *view) { return view->m_slices; }
};

} // namespace tarnu
