// The gallery's section of sidebar pieces: rows in each of their states, section headers and
// space letter marks.
#pragma once

class QWidget;

namespace tarnu {

QWidget *sidebarSection();

} // namespace tarnu
