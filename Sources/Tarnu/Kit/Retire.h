// Taking a view away while an event may still be on its way through it: a key its button got
// that stepped to another screen, a click in it that opened another idea, one of its own
// handlers. Qt goes on reading the widget an event is delivered to after the handlers return,
// so a view deleted there is read after it is freed.
#pragma once

class QWidget;

namespace tarnu::Kit {

// Takes `view` out of sight and out of its parent's layout at once, and deletes it once the
// events under way are done. A keyboard inside it is let go rather than handed on to the next
// Tab stop: whoever replaces the view says where the keyboard goes. Null does nothing.
void retire(QWidget *view);

} // namespace tarnu::Kit
