// Text written by people (space topics, names, decisions) inside the page's own texts: laid out
// in its own direction from its first strong letter, still starting at the interface's leading
// edge, so an English topic keeps its punctuation in an Arabic interface and the other way round.
#pragma once

#include <QString>

namespace tarnu {

class Txt;

void setUserText(Txt *label, const QString &text);
// The client's own sentence in a label that may have shown text written by people before.
void setInterfaceText(Txt *label, const QString &text);

} // namespace tarnu
