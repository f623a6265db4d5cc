// Pictures of the settings window and the tray panel in English and Arabic, light and dark,
// written to <build>/screenshots/ for review, with a few pixel checks that the direction and the
// scheme took effect.
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/Paths.h"
#include "Support/SessionRig.h"
#include "Support/Shots.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/App/UnsentPrompt.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/MenuBar/MenuBarLabel.h"
#include "Tarnu/MenuBar/MenuBarView.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Settings/SettingsView.h"
#include "Tarnu/Updates/UpdatePromptWindow.h"
#include "Tarnu/Updates/Updates.h"

using namespace tarnu;

namespace {

// The signed-in user that rig.pushMe delivers to the session.
const char *kMe = "{\"_id\":\"u1\",\"name\":\"Layla Haddad\",\"email\":\"layla@example.com\"}";
// Two space cards, both unread, with different latestActivityAt values.
const char *kOverview
    = "{\"cards\":["
      "{\"_id\":\"s1\",\"topic\":\"Product roadmap\",\"hasUnread\":true,\"latestActivityAt\":3},"
      "{\"_id\":\"s2\",\"topic\":\"Hiring plan\",\"hasUnread\":true,\"latestActivityAt\":2}]}";
// One unread mention notification, pushed as the inbox list.
const char *kInbox
    = "[{\"_id\":\"n1\",\"kind\":\"mention\",\"read\":false,\"path\":\"/spaces/s1/ideas/i4\","
      "\"createdAt\":1,\"params\":{\"actorName\":\"Omar Nasser\",\"excerpt\":\"Can you check the "
      "launch dates?\",\"ideaTitle\":\"Launch\"}}]";

// Creates the screenshots folder on each call (mkpath succeeds if it already exists) and returns
// its path.
QString outDir()
{
    const QString dir = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class AppScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
    }

    // Four rows, named "en-light", "en-dark", "ar-light" and "ar-dark".
    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("theme");
        for (const char *l : {"en", "ar"}) {
            for (const char *t : {"light", "dark"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(l, t)))
                    << QString::fromLatin1(l) << QString::fromLatin1(t);
        }
    }

    // Sets locale and theme through Prefs, then signs a session in and feeds it fixtures. It
    // builds the settings view and the tray panel each in a fixed-size window, and grabs those,
    // the tray icon and two prompts. It then checks colours, direction and sizes.
    void pictures()
    {
        TestObjects own;
        QFETCH(QString, locale);
        QFETCH(QString, theme);
        Prefs *prefs = Prefs::shared();
        prefs->setLocale(locale);
        prefs->setTheme(theme);
        // Prefs are applied through Appearance. The QCOMPARE checks that the theme choice reached
        // Theme before any widget is built.
        Appearance::shared()->apply();
        QCOMPARE(Theme::shared()->isDark(), theme == u"dark");

        test::SessionRig rig;
        Router router;
        Hub hub {&rig.slot};
        Session *session = rig.session.get();
        // The hub asks the session whether it is connected through this lambda, rather than
        // keeping its own flag.
        hub.setConnectedCheck([session] { return session->connected(); });
        // The updater keeps its settings in a temporary folder, so nothing lasts past this row.
        QTemporaryDir dir;
        Updater::Options options;
        options.settingsPath = dir.filePath(QStringLiteral("u.ini"));
        // The fetch ignores its callback, so the check started below never gets a response.
        options.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
        Updates updates(
            [] {
                BundleInfo info;
                info.shortVersion = QStringLiteral("0.1.0");
                info.build = QStringLiteral("1");
                info.feedUrl = QStringLiteral("https://updates.example.invalid/appcast.xml");
                return info;
            },
            options);
        // A check on its way: the settings say why another cannot start.
        updates.checkNow();
        // The session is signed in and the user pushed before hub.start(). Overview and
        // notifications are pushed after it.
        rig.signIn();
        rig.pushMe(*JSON::parse(QByteArray(kMe)));
        hub.start();
        rig.backend->push(QStringLiteral("hub:overview"), *JSON::parse(QByteArray(kOverview)));
        rig.backend->push(QStringLiteral("notifications:list"), *JSON::parse(QByteArray(kInbox)));

        QWidget settingsWindow;
        tarnuAppearance(&settingsWindow);
        auto *column = new QVBoxLayout(&settingsWindow);
        column->setContentsMargins(0, 0, 0, 0);
        // SetFixedSize sizes each window to its view's size hint, so the grab has no extra margin.
        column->setSizeConstraint(QLayout::SetFixedSize);
        auto *settings
            = new SettingsView(own.objects({.session = session, .prefs = prefs, .backend = &rig.slot}),
                updates, QUrl(QStringLiteral("https://tarnu.example")), [](const QUrl &) {});
        column->addWidget(settings);
        settingsWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settingsWindow));

        QWidget panelWindow;
        tarnuAppearance(&panelWindow);
        auto *panelColumn = new QVBoxLayout(&panelWindow);
        panelColumn->setContentsMargins(0, 0, 0, 0);
        panelColumn->setSizeConstraint(QLayout::SetFixedSize);
        auto *panel = new MenuBarView(own.objects(
            {.session = session, .router = &router, .prefs = prefs, .hub = &hub, .backend = &rig.slot}));
        panelColumn->addWidget(panel);
        panelWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panelWindow));
        // The panel has to be listing entries, so the pushed overview must have reached it before
        // the picture is taken.
        QCOMPARE(panel->listState(), MenuBarView::ListState::entries);
        QVERIFY(test::settle(&settingsWindow));
        QVERIFY(test::settle(&panelWindow));

        // Names each file with locale and theme, for example "ar-dark".
        const QString tag = locale + u'-' + theme;
        // The tray icon with its count, on the desktop's scheme (the theme does not reach it).
        MenuBarLabel label(
            own.objects(
                {.session = session, .router = &router, .prefs = prefs, .hub = &hub, .backend = &rig.slot}),
            [theme] { return theme == u"dark"; });
        // The fixtures above are expected to give a count of 3.
        QCOMPARE(label.count(), 3);
        TARNU_COMPARE_SHOT(
            label.pixmap(22, 2).toImage(), outDir() + QStringLiteral("/trayicon-%1.png").arg(tag));
        const QImage settingsShot = settingsWindow.grab().toImage();
        const QImage panelShot = panelWindow.grab().toImage();
        TARNU_COMPARE_SHOT(settingsShot, (outDir() + QStringLiteral("/settings-%1.png").arg(tag)));
        TARNU_COMPARE_SHOT(panelShot, (outDir() + QStringLiteral("/menubar-%1.png").arg(tag)));

        // The canvas behind the settings and the raised panel are in the scheme's colours.
        const ColorScheme &p = theme == u"dark" ? Tokens::dark : Tokens::light;
        // The point (3, height − 3) lies near the bottom-left corner of the settings window. The
        // panel is sampled at its right edge, halfway down.
        QCOMPARE(settingsShot.pixelColor(3, settingsShot.height() - 3).rgb(), Colors::rgb(p.canvas).rgb());
        QCOMPARE(panelShot.pixelColor(panelShot.width() - 2, panelShot.height() / 2).rgb(),
            Colors::rgb(p.raised).rgb());
        QCOMPARE(settings->isRightToLeft(), locale == u"ar");
        QCOMPARE(panel->isRightToLeft(), locale == u"ar");

        // An update's message in the client's own dialog look, in the reader's language.
        UpdateCheckResult offered;
        offered.kind = UpdateCheckResult::Kind::available;
        offered.item = AppcastItem {};
        offered.item->displayVersion = QStringLiteral("0.2.0");
        offered.item->releaseNotesUrl = QUrl(QStringLiteral("https://tarnu.example/notes"));
        // The prompt is built from the offered item, the running version and the row's locale. The
        // choice callback does nothing.
        UpdatePromptWindow prompt(promptFor(offered, updates.version(), locale), [](UpdatePrompt::Choice) {});
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QVERIFY(test::settle(&prompt));
        const QImage promptShot = prompt.grab().toImage();
        TARNU_COMPARE_SHOT(promptShot, (outDir() + QStringLiteral("/updateprompt-%1.png").arg(tag)));
        QCOMPARE(prompt.isRightToLeft(), locale == u"ar");
        // The window is the card, with no ground of its own around it.
        QCOMPARE(prompt.size(), prompt.dialog()->cardRect().size());

        // Quitting while writes are on their way: what has not been sent, in the same look.
        const QString typed = locale == u"ar" ? QStringLiteral("نطلق وضع العمل دون اتصال خلف مفتاح")
                                              : QStringLiteral("Ship the offline mode behind a flag");
        // One draft in the row's language, so the prompt's text can be checked for it below.
        UnsentPrompt unsent(
            2, {Drafts::Draft {typed, QStringLiteral("question")}}, prefs, [](UnsentPrompt::Choice) {});
        tarnuAppearance(&unsent);
        unsent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&unsent));
        // Pending events are processed once before the grab, rather than waiting for a settle as
        // the other windows do.
        QApplication::processEvents();
        const QImage unsentShot = unsent.grab().toImage();
        TARNU_COMPARE_SHOT(unsentShot, (outDir() + QStringLiteral("/unsentprompt-%1.png").arg(tag)));
        QCOMPARE(unsent.isRightToLeft(), locale == u"ar");
        // The top-left pixel must match the scheme's canvas colour.
        QCOMPARE(unsentShot.pixelColor(3, 3).rgb(), Colors::rgb(p.canvas).rgb());
        QVERIFY(unsent.textView()->text().contains(typed));
    }

    // Prefs is shared by the whole run, so English and the system theme are restored after the
    // last row.
    void cleanupTestCase()
    {
        Prefs::shared()->setLocale(QStringLiteral("en"));
        Prefs::shared()->setTheme(QStringLiteral("system"));
    }
};

QTEST_MAIN(AppScreensTest)
#include "tst_appscreens.moc"
