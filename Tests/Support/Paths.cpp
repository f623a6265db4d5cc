/*
 * Turns the path macros the build defines for this one file into strings.
 */
#include "Support/Paths.h"

namespace tarnu::testing {

QString sourceDir()
{
    return QStringLiteral(TARNU_SOURCE_DIR);
}

QString binaryDir()
{
    return QStringLiteral(TARNU_BINARY_DIR);
}

QString devServerPath()
{
    return QStringLiteral(TARNU_DEVSERVER);
}

} // namespace tarnu::testing
