// The gallery's sections for the window chrome, the split handle, the dialog, the segmented
// control, the switch and the text field, and a frameless demo window with the real chrome.
#pragma once

class QVBoxLayout;
class QWidget;

namespace tarnu {

// Adds the sections to the gallery page, in the current theme and language.
void addControlsSections(QVBoxLayout *sections);

// A frameless main window with the drawn chrome: window buttons, edges, a sidebar with its
// header, a split handle and a content column under a top bar. For trying the chrome on a real
// desktop (tarnu-gallery --chrome-demo).
QWidget *makeChromeDemoWindow();

} // namespace tarnu
