// The user's language and colour theme, and the copy table of that language.
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include "Tarnu/Kit/Language.h"
#include "TarnuCore/Copy.h"

namespace tarnu {

// One instance for the run; main thread only. Both choices persist in the settings store
// (organisation "Tarnu", application "Tarnu") under "tarnu.locale" and "tarnu.theme".
class Prefs final : public Language {
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(tarnu::Copy copy READ copy NOTIFY copyChanged)

public:
    static Prefs *shared();

    // Reads the stored choices; without a stored language, the first of `preferredLanguages`
    // (the system's list, region included) decides: Arabic when it begins with "ar", else English.
    // The application uses `shared()`, which passes the system's list; tests pass their own.
    explicit Prefs(const QStringList &preferredLanguages, QObject *parent = nullptr);

    // Stores the language, records it as the application's preferred language and rebuilds the
    // copy table.
    void setLocale(const QString &locale);

    // "system", "light" or "dark"; any other text follows the system like "system".
    QString theme() const { return m_theme; }
    void setTheme(const QString &theme);

    // The table of a language from the bundled copy files: the general file with the desktop
    // file grafted under "mac". Any language but "ar" gives English.
    static Copy copyFor(const QString &locale);

    static constexpr auto kLocaleKey = "tarnu.locale";
    static constexpr auto kThemeKey = "tarnu.theme";
    // The per-application list of preferred languages, written on every language change.
    static constexpr auto kLanguagesKey = "AppleLanguages";

    // The locale, the copy table and their signals are the kit's Language: the kit's views read
    // them through it.

Q_SIGNALS:
    void themeChanged();

private:
    void load();

    QString m_theme;
};

} // namespace tarnu
