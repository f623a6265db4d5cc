// The gallery's section of overlays: a still menu card, tooltips and a toast to look at, and
// live triggers for the real menu, context menu, tooltip and toast.
#pragma once

class QWidget;

namespace tarnu {

QWidget *overlaySection();

} // namespace tarnu
