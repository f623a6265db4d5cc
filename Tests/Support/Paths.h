#pragma once

#include <QString>

// Where this checkout's sources, build tree and development server are. They are compiled into
// one file of the support library rather than into every suite, so that the suites' objects do
// not depend on the folder a checkout sits in and the compiler cache can share them.
namespace tarnu::testing {

QString sourceDir();
QString binaryDir();
QString devServerPath();

} // namespace tarnu::testing
