#include "Tarnu/Live/Prefs.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "Tarnu/Base/Resources.h"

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

} // namespace tarnu
