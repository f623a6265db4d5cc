// The appearance the preferences and the desktop give the application and its windows: the
// palette, the layout direction and locale of the language, and reduced motion.
#pragma once

#include <QLocale>
#include <QObject>

class QWidget;

namespace tarnu {

class DesktopSettings;
class Prefs;

// Applies the preferences to the application and its windows: the palette of the colour scheme in
// effect (the theme, or the desktop's scheme live while the theme is "system"), the layout
// direction and locale of the language, and the desktop's reduce-motion setting.
// Windows created later inherit the application-wide direction and locale.
class Appearance final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)

public:
    // Follows `Prefs::shared()` and `DesktopSettings::shared()`; applies itself on creation.
    static Appearance *shared();

    Appearance(Prefs *prefs, DesktopSettings *desktop, QObject *parent = nullptr);

    // The colour scheme in effect.
    bool isDark() const;
    Qt::LayoutDirection layoutDirection() const;
    // The platform locale of the language: "ar" or "en".
    QLocale locale() const;

    // Applies everything now: the theme's palette, the application's direction and default locale,
    // and the direction and locale of every top-level window.
    void apply();
    // Applies the direction and locale to one window (and its children).
    void apply(QWidget *window) const;

Q_SIGNALS:
    void changed();

private:
    Prefs *m_prefs;
    DesktopSettings *m_desktop;
};

// The appearance of the preferences on a window's root: call on each new top-level window.
void tarnuAppearance(QWidget *window);

} // namespace tarnu
