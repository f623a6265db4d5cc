#include "Tarnu/Prefs.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QWidget>

#include "Platform/DesktopSettings.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Resources.h"
#include "Tarnu/Theme.h"

namespace tarnu {

namespace {

QSettings store()
{
    return QSettings(QStringLiteral("Tarnu"), QStringLiteral("Tarnu"));
}

QString defaultLocale(const QStringList &preferredLanguages)
{
    if (!preferredLanguages.isEmpty() && preferredLanguages.constFirst().startsWith(u"ar"))
        return QStringLiteral("ar");
    return QStringLiteral("en");
}

// "ar" for Arabic, "en" for anything else.
QString languageOf(const QString &locale)
{
    return locale == u"ar" ? QStringLiteral("ar") : QStringLiteral("en");
}

// One bundled copy file as an object; a missing, unreadable or ill-formed file is an empty object.
QJsonObject readCopyFile(const QString &name)
{
    const QString path = Resources::path(QStringLiteral("copy/") + name + QStringLiteral(".json"));
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

// ---- Prefs --------------------------------------------------------------------------------------

Prefs *Prefs::shared()
{
    static Prefs *const prefs = new Prefs(QLocale::system().uiLanguages());
    return prefs;
}

// The kit's views follow the preferences' language when their owner passes none.
const bool kLanguageSet = [] {
    Language::setShared([]() -> Language * { return Prefs::shared(); });
    return true;
}();

Prefs::Prefs(const QStringList &preferredLanguages, QObject *parent)
    : Language(parent)
{
    const QSettings settings = store();
    const QVariant storedLocale = settings.value(QLatin1String(kLocaleKey));
    m_locale = storedLocale.isValid() ? storedLocale.toString() : defaultLocale(preferredLanguages);
    m_theme = settings.value(QLatin1String(kThemeKey), QStringLiteral("system")).toString();
    m_copy = copyFor(m_locale);
}

void Prefs::setLocale(const QString &locale)
{
    m_locale = locale;
    store().setValue(QLatin1String(kLocaleKey), locale);
    Q_EMIT localeChanged();
    load();
}

void Prefs::setTheme(const QString &theme)
{
    m_theme = theme;
    store().setValue(QLatin1String(kThemeKey), theme);
    Q_EMIT themeChanged();
}

void Prefs::load()
{
    store().setValue(QLatin1String(kLanguagesKey), QStringList {languageOf(m_locale)});
    m_copy = copyFor(m_locale);
    Q_EMIT copyChanged();
    // Views that read the language itself redraw after the table has changed, too.
    Q_EMIT localeChanged();
}

Copy Prefs::copyFor(const QString &locale)
{
    const QString lang = languageOf(locale);
    QJsonObject base = readCopyFile(lang);
    // The desktop texts always live under "mac", whatever the general file holds there.
    base.insert(QStringLiteral("mac"), readCopyFile(QStringLiteral("mac-") + lang));
    return Copy(lang, base);
}

// ---- Appearance ---------------------------------------------------------------------------------

Appearance *Appearance::shared()
{
    static Appearance *const appearance = new Appearance(Prefs::shared(), DesktopSettings::shared());
    return appearance;
}

Appearance::Appearance(Prefs *prefs, DesktopSettings *desktop, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_desktop(desktop)
{
    connect(m_prefs, &Prefs::localeChanged, this, qOverload<>(&Appearance::apply));
    connect(m_prefs, &Prefs::themeChanged, this, qOverload<>(&Appearance::apply));
    connect(m_desktop, &DesktopSettings::colorSchemeChanged, this, qOverload<>(&Appearance::apply));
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
    return m_desktop->isDark();
}

Qt::LayoutDirection Appearance::layoutDirection() const
{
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
