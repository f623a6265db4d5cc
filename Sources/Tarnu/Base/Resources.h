// Where the bundled resources (copy texts, fonts, icons, mark images) live at run time.
#pragma once

#include <QString>
#include <QStringView>

namespace tarnu::Resources {

// The resources folder, or an empty text when there is none. When the environment variable
// TARNU_RESOURCES is set (tests point it at the source tree) it alone decides; otherwise the first
// folder of `resources` beside the executable (the build tree) and `../share/tarnu` from the
// executable (an installed copy).
// Looked up afresh on every call: it is a few stat calls and the answer may change in tests.
QString dir();

// `relative` inside the resources folder, or an empty text when there is no resources folder.
// The path need not exist.
QString path(QStringView relative);

} // namespace tarnu::Resources
