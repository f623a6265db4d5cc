// Shared set-up of the overlay suites: preferences kept in a temporary folder.
#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace tarnu::test {

// Points the settings store at a fresh folder for the life of the suite, before anything reads it.
inline void isolateOverlaySettings()
{
    static QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

} // namespace tarnu::test
