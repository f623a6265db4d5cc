/*
 * Finds the bundled resources folder at run time and builds paths inside it; path() calls dir()
 * afresh each time.
 */
#include "Tarnu/Base/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarnu::Resources {

namespace {

QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (and in tools without one) ask the kernel.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool isDir(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString dir()
{
    const QString overridden = qEnvironmentVariable("TARNU_RESOURCES");
    // A set override that is not a folder gives an empty text instead of falling back to the
    // folders beside the executable.
    if (!overridden.isEmpty())
        return isDir(overridden) ? QDir(overridden).absolutePath() : QString();

    const QString exe = executableDir();
    if (exe.isEmpty())
        return {};
    const QString beside = exe + QStringLiteral("/resources");
    if (isDir(beside))
        return QDir::cleanPath(beside);
    // cleanPath folds the "..": an executable in /opt/x/bin gives /opt/x/share/tarnu.
    const QString installed = exe + QStringLiteral("/../share/tarnu");
    if (isDir(installed))
        return QDir::cleanPath(installed);
    return {};
}

QString path(QStringView relative)
{
    // No folder means no path at all, not a path relative to the working directory.
    const QString root = dir();
    if (root.isEmpty())
        return {};
    return root + QLatin1Char('/') + relative.toString();
}

} // namespace tarnu::Resources
