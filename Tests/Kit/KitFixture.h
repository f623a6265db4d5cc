// Shared set-up of the kit suites: preferences kept in a temporary folder, the language switch.
#pragma once

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "Tarnu/Live/Prefs.h"

namespace tarnu::test {

// Points the settings store at a fresh folder for the life of the suite, before anything reads it.
inline void isolateSettings()
{
    static QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

// The language as the preferences set it, with the direction that Appearance gives the windows.
inline void setArabic(bool on)
{
    Prefs::shared()->setLocale(on ? QStringLiteral("ar") : QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(on ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace tarnu::test
