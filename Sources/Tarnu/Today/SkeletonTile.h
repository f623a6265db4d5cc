// A placeholder tile of the today page's grid while the overview loads.
#pragma once

class QWidget;

namespace tarnu {

QWidget *skeletonTile();

} // namespace tarnu
