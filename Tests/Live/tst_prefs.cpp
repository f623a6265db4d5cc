// Preferences and appearance: the first-launch language, switching language, the desktop copy
// graft, unknown stored values, and the colour scheme following the theme and the desktop live.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

#include "Platform/DesktopSettings.h"
#include "Support/FakePortal.h"
#include "Support/Paths.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"

using namespace tarnu;

namespace {

// Every test reads and writes this one settings store. initTestCase redirects its path into a
// temporary directory, and init clears it.
QSettings store()
{
    return QSettings("Tarnu", "Tarnu");
}

// The resources folder in the source tree, with the real copy files.
QString realResources()
{
    return (tarnu::testing::sourceDir() + QStringLiteral("/resources"));
}

// A desktop that is light with motion on and never changes.
std::unique_ptr<DesktopSettings> quietDesktop()
{
    // A connection built from an empty name is not connected, so no portal answers.
    // theThemeDecidesTheColourScheme shows that TARNU_COLOR_SCHEME is read while this object is
    // built.
    return std::make_unique<DesktopSettings>(QDBusConnection(QString()));
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns only from this helper on failure, so the calling test carries on after a
    // failed open.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class PrefsTest : public QObject {
    Q_OBJECT
private:
    // Holds the user-scope settings files for the whole test case, so no real user settings are
    // touched.
    QTemporaryDir m_settingsDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid());
        // Both native and INI formats are redirected, because either could back QSettings on a
        // platform.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        // The environment overrides are cleared so that the desktop defaults hold unless a test
        // sets one.
        qunsetenv("TARNU_COLOR_SCHEME");
        qunsetenv("TARNU_REDUCE_MOTION");
    }

    void init()
    {
        // Runs before each test: settings start empty, and resources point back to the real
        // folder, which theDesktopCopyIsGraftedUnderMac and withoutResourcesEveryTextIsItsKey
        // redirect.
        store().clear();
        qputenv("TARNU_RESOURCES", realResources().toUtf8());
    }

    // Only the first system language counts. Arabic with or without a region gives "ar", and
    // anything else falls back to "en". The "French first" row shows that a later "ar" is ignored.
    void firstLaunchTakesTheSystemLanguage_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("locale");
        QTest::newRow("Arabic with region") << QStringList {"ar-EG", "en-US"} << "ar";
        QTest::newRow("Arabic") << QStringList {"ar"} << "ar";
        QTest::newRow("American English") << QStringList {"en-US", "ar"} << "en";
        QTest::newRow("French first") << QStringList {"fr-FR", "ar"} << "en";
        QTest::newRow("no languages") << QStringList {} << "en";
    }
    void firstLaunchTakesTheSystemLanguage()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, locale);
        Prefs prefs(languages);
        QCOMPARE(prefs.locale(), locale);
        QCOMPARE(prefs.theme(), QString("system"));
        QCOMPARE(prefs.copy().locale(), locale);
        // The text equals what copyFor gives and differs from its key, proving the real resources
        // were loaded.
        QCOMPARE(prefs.copy()[u"mac.failed"], Prefs::copyFor(locale)[u"mac.failed"]);
        QVERIFY(prefs.copy()[u"mac.failed"] != "mac.failed");
        // Nothing is stored until the user chooses.
        QVERIFY(!store().contains(Prefs::kLocaleKey));

        auto desktop = quietDesktop();
        Appearance appearance(&prefs, desktop.get());
        // Building Appearance alone sets the application's layout direction from the locale.
        QCOMPARE(QGuiApplication::layoutDirection(), locale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void aStoredLanguageWinsOverTheSystem()
    {
        store().setValue(Prefs::kLocaleKey, "en");
        // The stored "en" beats an Arabic system language.
        Prefs prefs(QStringList {"ar-SA"});
        QCOMPARE(prefs.locale(), QString("en"));
        QCOMPARE(prefs.copy().locale(), QString("en"));
    }

    void switchingLanguageRebuildsCopyAndDirection()
    {
        Prefs prefs(QStringList {"ar"});
        auto desktop = quietDesktop();
        Appearance appearance(&prefs, desktop.get());
        QWidget window;
        window.show();
        // apply pushes the direction and the locale onto windows that are already open.
        appearance.apply();
        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(window.locale().language(), QLocale::Arabic);
        const QString arabicFailed = prefs.copy()[u"mac.failed"];

        QSignalSpy copyChanged(&prefs, &Prefs::copyChanged);
        QSignalSpy localeChanged(&prefs, &Prefs::localeChanged);
        prefs.setLocale("en");
        QCOMPARE(copyChanged.count(), 1);
        // Only at least one localeChanged is required, while copyChanged must fire exactly once.
        QVERIFY(localeChanged.count() >= 1);
        QCOMPARE(prefs.copy().locale(), QString("en"));
        QVERIFY(!prefs.copy().isArabic());
        QVERIFY(prefs.copy()[u"mac.failed"] != arabicFailed);
        QCOMPARE(store().value(Prefs::kLocaleKey).toString(), QString("en"));
        // Switching also stores a one-entry language list alongside the locale.
        QCOMPARE(store().value(Prefs::kLanguagesKey).toStringList(), QStringList {"en"});
        // At once, on the open window and on the application.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(window.locale().language(), QLocale::English);
        QCOMPARE(QLocale().language(), QLocale::English);
        // A window opened later inherits it.
        QWidget later;
        // A widget created after the switch inherits the application-wide direction.
        QCOMPARE(later.layoutDirection(), Qt::LeftToRight);

        prefs.setLocale("ar");
        QCOMPARE(store().value(Prefs::kLanguagesKey).toStringList(), QStringList {"ar"});
        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QLocale().language(), QLocale::Arabic);
        QCOMPARE(prefs.copy()[u"mac.failed"], arabicFailed);

        // A fresh start reads the choice back.
        Prefs again(QStringList {"en"});
        // The stored "ar" wins over the "en" system language on a fresh Prefs.
        QCOMPARE(again.locale(), QString("ar"));
    }

    void anUnknownStoredLanguageActsAsEnglish()
    {
        store().setValue(Prefs::kLocaleKey, "fr");
        Prefs prefs(QStringList {"ar"});
        // An unknown stored value is kept as the locale, but the copy and the layout fall back to
        // English.
        QCOMPARE(prefs.locale(), QString("fr"));
        QCOMPARE(prefs.copy().locale(), QString("en"));
        QCOMPARE(prefs.copy()[u"mac.failed"], Prefs::copyFor("en")[u"mac.failed"]);
        auto desktop = quietDesktop();
        Appearance appearance(&prefs, desktop.get());
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(QLocale().language(), QLocale::English);

        prefs.setLocale("de");
        QCOMPARE(prefs.locale(), QString("de"));
        // Setting "de" stores it as the locale, while the language list written is the "en"
        // fallback.
        QCOMPARE(store().value(Prefs::kLanguagesKey).toStringList(), QStringList {"en"});
    }

    // Across the rows, the desktop file's object replaces the general file's "mac" member:
    // "mac.only" and the general "mac.failed" are never found. A desktop file that is missing or
    // not a JSON object adds nothing, and any missing text reads back as its key.
    void theDesktopCopyIsGraftedUnderMac_data()
    {
        QTest::addColumn<QByteArray>("general"); // en.json; empty: no file
        QTest::addColumn<QByteArray>("desktop"); // mac-en.json; empty: no file
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        const QByteArray general
            = R"({"t": {"hello": "Hello"}, "mac": {"failed": "general", "only": "here"}})";
        const QByteArray desktop = R"({"failed": "Failed", "nested": {"x": "X"}})";
        QTest::newRow("desktop text") << general << desktop << "mac.failed"
                                      << "Failed";
        QTest::newRow("nested desktop text") << general << desktop << "mac.nested.x"
                                             << "X";
        QTest::newRow("general mac member is replaced") << general << desktop << "mac.only"
                                                        << "mac.only";
        QTest::newRow("general text") << general << desktop << "t.hello"
                                      << "Hello";
        QTest::newRow("no desktop file") << general << QByteArray() << "mac.failed"
                                         << "mac.failed";
        QTest::newRow("no desktop file, general kept") << general << QByteArray() << "t.hello"
                                                       << "Hello";
        QTest::newRow("no general file, desktop text") << QByteArray() << desktop << "mac.failed"
                                                       << "Failed";
        QTest::newRow("no general file") << QByteArray() << desktop << "t.hello"
                                         << "t.hello";
        QTest::newRow("desktop file not JSON") << general << QByteArray("{oops") << "mac.failed"
                                               << "mac.failed";
        QTest::newRow("desktop file an array") << general << QByteArray("[1]") << "mac.failed"
                                               << "mac.failed";
        QTest::newRow("general file an array") << QByteArray(R"([u"t"])") << desktop << "mac.failed"
                                               << "Failed";
    }
    void theDesktopCopyIsGraftedUnderMac()
    {
        QFETCH(QByteArray, general);
        QFETCH(QByteArray, desktop);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QTemporaryDir resources;
        // copyFor looks in the "copy" subfolder of the resources directory.
        QVERIFY(QDir(resources.path()).mkpath("copy"));
        if (!general.isEmpty())
            write(resources.filePath("copy/en.json"), general);
        if (!desktop.isEmpty())
            write(resources.filePath("copy/mac-en.json"), desktop);
        // Only for this test; init restores the real folder before the next one.
        qputenv("TARNU_RESOURCES", resources.path().toUtf8());
        const Copy copy = Prefs::copyFor("en");
        QCOMPARE(copy.locale(), QString("en"));
        QCOMPARE(copy[key], text);
    }

    void withoutResourcesEveryTextIsItsKey()
    {
        // The resources folder cannot be found, yet the locale stays "ar" and every lookup returns
        // its key.
        qputenv("TARNU_RESOURCES", QByteArray("/nonexistent/tarnu-resources"));
        Prefs prefs(QStringList {"ar"});
        QCOMPARE(prefs.copy().locale(), QString("ar"));
        QCOMPARE(prefs.copy()[u"mac.failed"], QString("mac.failed"));
        QCOMPARE(prefs.copy()[u"t.shell.newSpace"], QString("t.shell.newSpace"));
    }

    // An unknown theme such as "sepia" acts like "system" and follows the desktop.
    void theThemeDecidesTheColourScheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark on a light desktop") << "dark" << false << true;
        QTest::newRow("light on a dark desktop") << "light" << true << false;
        QTest::newRow("system on a dark desktop") << "system" << true << true;
        QTest::newRow("system on a light desktop") << "system" << false << false;
        QTest::newRow("unknown follows the desktop") << "sepia" << true << true;
    }
    void theThemeDecidesTheColourScheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        store().setValue(Prefs::kThemeKey, theme);
        // The variable is set only while the desktop object is built and is cleared before Prefs
        // exists. This shows that DesktopSettings reads it at construction.
        qputenv("TARNU_COLOR_SCHEME", desktopDark ? "dark" : "light");
        auto desktop = quietDesktop();
        qunsetenv("TARNU_COLOR_SCHEME");
        Prefs prefs(QStringList {"en"});
        QCOMPARE(prefs.theme(), theme);
        Appearance appearance(&prefs, desktop.get());
        QCOMPARE(appearance.isDark(), dark);
        // Appearance drives the shared Theme, whose canvas colour must match the matching token
        // set.
        QCOMPARE(Theme::shared()->isDark(), dark);
        QCOMPARE(Theme::shared()->colors().p.canvas, dark ? Tokens::dark.canvas : Tokens::light.canvas);
    }

    // A theme change takes effect at once and is stored, and it never rebuilds the copy.
    void changingTheThemeSwitchesAtOnceAndKeepsTheCopy()
    {
        Prefs prefs(QStringList {"en"});
        auto desktop = quietDesktop();
        Appearance appearance(&prefs, desktop.get());
        QVERIFY(!Theme::shared()->isDark());
        QSignalSpy copyChanged(&prefs, &Prefs::copyChanged);
        prefs.setTheme("dark");
        QVERIFY(Theme::shared()->isDark());
        QCOMPARE(store().value(Prefs::kThemeKey).toString(), QString("dark"));
        prefs.setTheme("system");
        QVERIFY(!Theme::shared()->isDark());
        QCOMPARE(copyChanged.count(), 0);
    }

    void systemThemeFollowsTheDesktopLive()
    {
        // A private session bus keeps the fake portal off the real desktop. Without a dbus-daemon
        // the test is skipped.
        test::PrivateSessionBus bus;
        if (bus.address().isEmpty())
            QSKIP("no dbus-daemon to run a private session bus");
        test::PortalOnBus portal(bus.connect("portal"));
        QVERIFY(portal.registered);
        // The test starts the colour scheme at 2 and animations enabled. Below, 2 reads as light,
        // and announcing 1 turns the theme dark.
        portal.portal.set("org.freedesktop.appearance", "color-scheme", 2u);
        portal.portal.set("org.gnome.desktop.interface", "enable-animations", true);

        Prefs prefs(QStringList {"en"});
        QDBusConnection client = bus.connect("client");
        DesktopSettings desktop(client);
        Appearance appearance(&prefs, &desktop);
        // Building Appearance reads both settings once, the colour scheme and animations, hence
        // two reads.
        QTRY_COMPARE(portal.portal.reads, 2);
        QVERIFY(!Theme::shared()->isDark());
        QVERIFY(!Motion::reduceMotion());

        QVERIFY(portal.announce("org.freedesktop.appearance", "color-scheme", 1u));
        QTRY_VERIFY(Theme::shared()->isDark());
        QVERIFY(portal.announce("org.gnome.desktop.interface", "enable-animations", false));
        // Announcing animations off turns reduced motion on, live.
        QTRY_VERIFY(Motion::reduceMotion());

        // A forced theme holds while the desktop changes.
        prefs.setTheme("light");
        QVERIFY(!Theme::shared()->isDark());
        QVERIFY(portal.announce("org.freedesktop.appearance", "color-scheme", 0u));
        QVERIFY(portal.announce("org.freedesktop.appearance", "color-scheme", 1u));
        // A round trip makes sure both announcements have arrived before checking that the forced
        // light theme did not move.
        QVERIFY(test::roundTrip(client));
        QVERIFY(!Theme::shared()->isDark());
        prefs.setTheme("system");
        // Back on "system", the last announced desktop value, dark, applies at once without a new
        // announcement.
        QVERIFY(Theme::shared()->isDark());

        QVERIFY(portal.announce("org.gnome.desktop.interface", "enable-animations", true));
        QTRY_VERIFY(!Motion::reduceMotion());
    }
};

QTEST_MAIN(PrefsTest)
#include "tst_prefs.moc"
