// The sheet the modal host shows for each modal, created afresh at every opening.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Navigation/Router.h"

class QWidget;

namespace tarnu {

// The new-space sheet, the command palette, or the add-block sheet for the modal's block kind
// and idea, taking its objects from `objects`. The sheet keeps its own width; the host places it.
QWidget *makeSheet(const Modal &modal, const Objects &objects, QWidget *parent);

} // namespace tarnu
