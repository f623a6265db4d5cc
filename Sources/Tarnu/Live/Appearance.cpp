/*
 * Sets the application's palette, direction and locale from the theme and language preferences and
 * the desktop's colour scheme. Changes to either are followed live: apply reruns on each, and
 * reduce-motion is passed on separately. apply sets the application-wide values and then pushes
 * direction and locale onto each existing top-level window, because windows keep their own.
 */
#include "Tarnu/Live/Appearance.h"

#include "Platform/DesktopSettings.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace tarnu {

Appearance *Appearance::shared()
{
    // Created on the first call and never deleted.
    static Appearance *const appearance = new Appearance(Prefs::shared(), DesktopSettings::shared());
    return appearance;
}

Appearance::Appearance(Prefs *prefs, DesktopSettings *desktop, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_desktop(desktop)
{
    // A change of locale, theme or desktop scheme reapplies everything, not just the part that
    // changed.
    connect(m_prefs, &Prefs::localeChanged, this, qOverload<>(&Appearance::apply));
    connect(m_prefs, &Prefs::themeChanged, this, qOverload<>(&Appearance::apply));
    connect(m_desktop, &DesktopSettings::colorSchemeChanged, this, qOverload<>(&Appearance::apply));
    // Reduced motion is set apart from apply, so it is not touched when the theme or language
    // changes.
    connect(m_desktop, &DesktopSettings::reduceMotionChanged, this,
        [this] { Motion::setReduceMotion(m_desktop->reduceMotion()); });
    Motion::setReduceMotion(m_desktop->reduceMotion());
    apply();
}

bool Appearance::isDark() const
{
    const QString theme = m_prefs->theme();
    if (theme == u"dark")
        return true;
    if (theme == u"light")
        return false;
    // Any theme value other than "dark" or "light" follows the desktop's scheme.
    return m_desktop->isDark();
}

Qt::LayoutDirection Appearance::layoutDirection() const
{
    // Only Arabic is right to left; every other language is laid out left to right with the
    // English locale.
    return m_prefs->isArabic() ? Qt::RightToLeft : Qt::LeftToRight;
}

QLocale Appearance::locale() const
{
    return m_prefs->isArabic() ? QLocale(QStringLiteral("ar")) : QLocale(QStringLiteral("en"));
}

void Appearance::apply()
{
    Theme::shared()->setDark(isDark());
    QLocale::setDefault(locale());
    QGuiApplication::setLayoutDirection(layoutDirection());
    // A window keeps the locale it was created with, and one whose direction was set explicitly
    // no longer follows the application's: set both on every window that exists.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            apply(window);
    }
    // Emitted once, after every window has been updated.
    Q_EMIT changed();
}

void Appearance::apply(QWidget *window) const
{
    if (!window)
        return;
    window->setLayoutDirection(layoutDirection());
    window->setLocale(locale());
}

void tarnuAppearance(QWidget *window)
{
    Appearance::shared()->apply(window);
}

} // namespace tarnu
