// The view of each destination of the main window's content column, built afresh for each visit.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Navigation/Router.h"

class QWidget;

namespace tarnu {

// Today, inbox, my actions and search are pages: they sit below the window's 52-point top bar.
// A space screen draws its own top bar.
inline bool isPage(const Destination &destination)
{
    return !destination.isSpace();
}

// The today, inbox, my-actions and search pages, and the space screen of a space id.
// Each view takes its objects from `objects`.
QWidget *makeDestinationView(const Destination &destination, const Objects &objects, QWidget *parent);

} // namespace tarnu
