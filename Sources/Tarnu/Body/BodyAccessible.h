// What screen readers find in an idea's body: the document as it reads, not one flat text.
// Headings say their level, lists hold their items (a task item checked when it is done), quotes
// and code are their own parts, and each link is a link: Tab reaches it, Press opens it through
// the body's opener for what other users wrote.
#pragma once

namespace tarnu {

class BodyView;

namespace BodyAccessible {

// Gives `view` its reading tree, and tells readers when Tab moves to one of its links. Safe to
// call more than once.
void attach(BodyView *view);

} // namespace BodyAccessible

} // namespace tarnu
