// The settings window: its sections by session phase, the account row from the user's record,
// the language and theme segments, the update settings and the links it opens.
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/SessionRig.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Controls/TarnuSwitch.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextLink.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Settings/LinkRow.h"
#include "Tarnu/Settings/SettingsSection.h"
#include "Tarnu/Settings/SettingsView.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Updates/Updates.h"

using namespace tarnu;

namespace {

// Builds a shown SettingsView over a test session, fresh Prefs and an Updates whose fetches are
// only recorded, never answered.
struct Rig {
    TestObjects own;
    // The temporary directory holds updates.ini and is removed along with the rig, so update
    // settings do not carry between tests.
    QTemporaryDir dir;
    test::SessionRig session;
    Prefs prefs {QStringList {QStringLiteral("en-GB")}};
    std::unique_ptr<Updates> updates;
    // The fetch callback records the URL and never calls its completion, so a check once started
    // stays under way. checkButtonFollowsTheUpdater relies on this.
    QList<QUrl> fetched;
    // The Opener handler and the view's own open callback both append here, so the links test sees
    // one list in click order.
    QList<QUrl> opened;
    // Declared last, so it is destroyed first: the view refers to updates, prefs and the session,
    // which must outlive it.
    std::unique_ptr<SettingsView> view;

    explicit Rig(bool withFeed = false)
    {
        // Locale and theme are set here explicitly, so each test starts in English and in the
        // system theme.
        prefs.setLocale(QStringLiteral("en"));
        prefs.setTheme(QStringLiteral("system"));
        Updater::Options options;
        options.settingsPath = dir.filePath(QStringLiteral("updates.ini"));
        options.fetch = [this](const QUrl &url, std::function<void(FeedResponse)>) { fetched << url; };
        options.present = [](const UpdatePrompt &, std::function<void(UpdatePrompt::Choice)>) {};
        options.rolloutGroup = 0;
        updates = std::make_unique<Updates>(
            [withFeed] {
                BundleInfo info;
                if (withFeed)
                    info.feedUrl = QStringLiteral("https://updates.example.invalid/appcast.xml");
                return info;
            },
            options);
        // The Opener handler is process-wide and captures this. The destructor clears it, so it
        // never outlives the rig.
        Opener::setHandler([this](const QUrl &url) { opened << url; });
        view = std::make_unique<SettingsView>(settingsObjects(), *updates,
            QUrl(QStringLiteral("https://tarnu.example")), [this](const QUrl &url) { opened << url; });
        view->show();
        // Waits for exposure so that the isVisible and focus checks in the tests see a mapped
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    ~Rig() { Opener::setHandler({}); }

    // Used both by the constructor and by tests that build a second view over the same session and
    // prefs.
    Objects settingsObjects() { return own.objects({.session = session.session.get(), .prefs = &prefs}); }

    void clickSegment(Segmented *s, int index)
    {
        // segmentRect gives a floating rectangle. Its centre is rounded to a point for the click.
        QTest::mouseClick(s, Qt::LeftButton, {}, s->segmentRect(index).center().toPoint());
    }
};

} // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all the tests, so Settings never reads or writes the user's real stored
    // values.
    void initTestCase() { test::isolateSettings(); }

    void accountShowsOnlyWhileReady()
    {
        Rig rig;
        QVERIFY(!rig.view->accountSection()->isVisible());
        QVERIFY(rig.view->appearanceSection()->isVisible());
        QVERIFY(rig.view->updatesSection()->isVisible());
        QCOMPARE(rig.view->title()->text(), QStringLiteral("Settings"));

        // rig.session.signIn() brings the session to ready, and the section shows without any
        // wait.
        rig.session.signIn();
        QVERIFY(rig.view->accountSection()->isVisible());
        QCOMPARE(rig.view->accountSection()->title(), QStringLiteral("Account"));

        // Signing out hides the section and leaves the window open.
        rig.view->signOutButton()->click();
        // Sign-out completes asynchronously, hence QTRY.
        QTRY_COMPARE(rig.session.session->phase(), Session::Phase::signedOut);
        QVERIFY(!rig.view->accountSection()->isVisible());
        // The window stays shown after the account section is hidden.
        QVERIFY(rig.view->isVisible());
    }

    // The window opens with the keyboard on the first setting, the language: a Space pressed at
    // once changes nothing and never signs the user out.
    void theWindowOpensWithTheKeyboardOnTheFirstSetting()
    {
        Rig rig;
        rig.session.signIn();
        // This second view sits in an ordinary window that is made active, so keyboard focus is
        // real. The rig's own view is left alone.
        QWidget window(nullptr, Qt::Window);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *view = new SettingsView(rig.settingsObjects(), *rig.updates,
            QUrl(QStringLiteral("https://tarnu.example")), [](const QUrl &) {});
        column->addWidget(view);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(view->signOutButton()->isVisible());
        QVERIFY(view->language()->hasFocus());
        // The key goes to the window handle, so it reaches whichever widget has focus, here the
        // language segment.
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        // Runs queued work, so a sign-out or locale change that was deferred would already show in
        // the checks below.
        test::runQueuedWork();
        QCOMPARE(rig.session.session->phase(), Session::Phase::ready);
        QCOMPARE(rig.prefs.locale(), QStringLiteral("en"));
    }

    // The custom avatar wins over imageUrl. An empty email hides its line. Members of the wrong
    // JSON type read as an empty name, no image and no email.
    void accountRowReadsTheUserRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("image");
        QTest::addColumn<QString>("email");

        QTest::newRow("custom image preferred")
            << QByteArray("{\"name\":\"Ada\",\"email\":\"ada@example.com\",\"customAvatarUrl\":\"https://c/"
                          "1.png\",\"imageUrl\":\"https://i/1.png\"}")
            << "Ada" << std::optional<QString>(QStringLiteral("https://c/1.png")) << "ada@example.com";
        QTest::newRow("service image")
            << QByteArray("{\"name\":\"Ada\",\"imageUrl\":\"https://i/1.png\",\"email\":\"\"}") << "Ada"
            << std::optional<QString>(QStringLiteral("https://i/1.png")) << "";
        QTest::newRow("members of the wrong kind")
            << QByteArray("{\"name\":7,\"email\":true,\"imageUrl\":[\"x\"]}") << ""
            << std::optional<QString>() << "";
    }

    void accountRowReadsTheUserRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, image);
        QFETCH(QString, email);
        Rig rig;
        rig.session.signIn();
        // Each row is valid JSON, so the parse always yields a value to push as the user's record.
        rig.session.pushMe(*JSON::parse(record));
        QCOMPARE(rig.view->nameLine()->text(), name);
        QCOMPARE(rig.view->avatar()->name(), name);
        QCOMPARE(rig.view->avatar()->url(), image);
        // The email line shows only for a non-empty email, and its text is compared only then.
        QCOMPARE(rig.view->emailLine()->isVisible(), !email.isEmpty());
        if (!email.isEmpty())
            QCOMPARE(rig.view->emailLine()->text(), email);
    }

    void languageSegmentSwitchesEveryText()
    {
        Rig rig;
        Segmented *language = rig.view->language();
        QCOMPARE(language->selection().toString(), QStringLiteral("en"));
        // Option 1 is the Arabic label written in Arabic script.
        QCOMPARE(language->options()[1].label, QStringLiteral("العربية"));
        rig.clickSegment(language, 1);
        QCOMPARE(rig.prefs.locale(), QStringLiteral("ar"));
        // The Arabic copy table is loaded directly, so each text is compared against its own key
        // rather than a hard-coded string.
        const Copy ar = Prefs::copyFor(QStringLiteral("ar"));
        QCOMPARE(rig.view->title()->text(), ar[u"t.settingsPage.title"]);
        QCOMPARE(rig.view->checkButton()->text(), ar[u"mac.checkForUpdates"]);
        QCOMPARE(rig.view->theme()->options()[2].label, ar[u"t.settingsPage.themeDark"]);
        QCOMPARE(rig.view->termsLink()->text(), ar[u"mac.terms"]);
        // The language labels name each language in itself, in every language.
        QCOMPARE(language->options()[0].label, QStringLiteral("English"));
        QCOMPARE(language->selection().toString(), QStringLiteral("ar"));
        // A locale change made through Prefs moves the selection back, so the segment follows the
        // preference in both directions.
        rig.prefs.setLocale(QStringLiteral("en"));
        QCOMPARE(language->selection().toString(), QStringLiteral("en"));
    }

    void themeSegmentWritesThePreference()
    {
        Rig rig;
        Segmented *theme = rig.view->theme();
        QCOMPARE(theme->selection().toString(), QStringLiteral("system"));
        QCOMPARE(theme->options()[1].label, QStringLiteral("Light"));
        // Index 1 is Light and index 2 writes dark; selection and preference values are the
        // lowercase names.
        rig.clickSegment(theme, 2);
        QCOMPARE(rig.prefs.theme(), QStringLiteral("dark"));
        // A change from elsewhere shows in the segment.
        rig.prefs.setTheme(QStringLiteral("light"));
        QCOMPARE(theme->selection().toString(), QStringLiteral("light"));
    }

    void everythingInsideTakesTheInteractiveAccent()
    {
        Rig rig;
        for (const bool dark : {false, true}) {
            // Theme::shared is one object for the whole run. Both modes are checked on the view
            // and on the segmented child.
            Theme::shared()->setDark(dark);
            const QColor tint = Kit::color(&ColorScheme::interactiveAccent);
            QCOMPARE(rig.view->palette().color(QPalette::Highlight), tint);
            QCOMPARE(rig.view->theme()->palette().color(QPalette::Highlight), tint);
        }
        // Restores light mode so later tests do not inherit dark colours from the shared theme.
        Theme::shared()->setDark(false);
    }

    void automaticSwitchWritesTheUpdater()
    {
        Rig rig;
        TarnuSwitch *automatic = rig.view->automaticChecks();
        // Automatic checks are on by default. One click turns them off in both the Updates wrapper
        // and its controller.
        QVERIFY(automatic->isChecked());
        automatic->click();
        QVERIFY(!rig.updates->automatic());
        QVERIFY(!rig.updates->controller()->automaticallyChecks());
        // A change from elsewhere shows in the switch.
        rig.updates->setAutomatic(true);
        // The switch follows setAutomatic without being clicked.
        QVERIFY(automatic->isChecked());
    }

    void checkButtonFollowsTheUpdater()
    {
        {
            // The block ends this rig before the next is built. Each rig's destructor clears the
            // process-wide Opener handler and would otherwise wipe the second rig's.
            Rig rig(false);
            QVERIFY(!rig.view->checkButton()->isEnabled());
            QCOMPARE(rig.view->versionLine()->text(), QStringLiteral("Version 1.0.0 (1)"));
        }
        Rig rig(true);
        QVERIFY(rig.view->checkButton()->isEnabled());
        rig.view->checkButton()->click();
        // One fetch is recorded and never completes, so the check stays under way.
        QCOMPARE(rig.fetched.size(), 1);
        // A check under way: the updater reports that none may start, and the button follows.
        QVERIFY(!rig.view->checkButton()->isEnabled());
    }

    // While no check can start, the section says why, and the button tells readers the same:
    // no feed in this build, a check on its way, its message waiting for an answer; in the
    // language of the moment. Once the message is answered the reason goes.
    void aDisabledCheckSaysWhy()
    {
        // What the section says, once the button says the same to readers.
        const auto reason = [](Rig &rig) -> QString {
            // Returns the visible reason text, or an empty string when it is hidden. If the
            // button's accessible description differs, it returns that description with a prefix
            // instead, so the QCOMPARE shows the mismatch.
            Txt *why = rig.view->checkReason();
            const QString said = why->isVisible() ? why->text() : QString();
            if (rig.view->checkButton()->accessibleDescription() != said)
                return QStringLiteral("the button says: ") + rig.view->checkButton()->accessibleDescription();
            return said;
        };
        {
            Rig rig(false);
            // No feed in this build: the reason is updatesOff.
            QCOMPARE(reason(rig), rig.prefs.copy()[u"mac.updatesOff"]);
        }
        Rig rig(true);
        // These two keep the updater's completion callbacks, so the test decides when the feed
        // arrives and when the prompt is answered.
        std::function<void(FeedResponse)> deliver;
        std::function<void(UpdatePrompt::Choice)> answer;
        Updater::Options options;
        options.settingsPath = rig.dir.filePath(QStringLiteral("updates2.ini"));
        options.fetch
            = [&](const QUrl &, std::function<void(FeedResponse)> done) { deliver = std::move(done); };
        options.present = [&](const UpdatePrompt &, std::function<void(UpdatePrompt::Choice)> done) {
            answer = std::move(done);
        };
        options.rolloutGroup = 0;
        // The view is dropped before updates is replaced, because it refers to the old Updates
        // object.
        rig.view.reset();
        rig.updates = std::make_unique<Updates>(
            [] {
                BundleInfo info;
                info.feedUrl = QStringLiteral("https://updates.example.invalid/appcast.xml");
                return info;
            },
            options);
        // No open callback is passed this time; this test opens no links.
        rig.view = std::make_unique<SettingsView>(
            rig.settingsObjects(), *rig.updates, QUrl(QStringLiteral("https://tarnu.example")));
        rig.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
        // A feed and nothing under way: the button is enabled and no reason shows.
        QCOMPARE(reason(rig), QString());

        QTest::mouseClick(rig.view->checkButton(), Qt::LeftButton);
        // deliver is set, so the fetch has started and is waiting.
        QVERIFY(deliver);
        QVERIFY(!rig.view->checkButton()->isEnabled());
        QCOMPARE(reason(rig), rig.prefs.copy()[u"mac.updatesChecking"]);
        // The server cannot be reached: the message says so and waits for the user.
        deliver(FeedResponse {});
        // The empty feed response leads to a prompt, whose answer callback is now held.
        QVERIFY(answer);
        QVERIFY(!rig.view->checkButton()->isEnabled());
        QCOMPARE(reason(rig), rig.prefs.copy()[u"mac.updatesAnswerFirst"]);
        rig.prefs.setLocale(QStringLiteral("ar"));
        // After the locale switch, the reason is re-read from the Arabic copy while the prompt is
        // still open.
        QCOMPARE(reason(rig), rig.prefs.copy()[u"mac.updatesAnswerFirst"]);
        // The text is not the bare key, so a real entry was found in the Arabic copy.
        QVERIFY(reason(rig) != QStringLiteral("mac.updatesAnswerFirst"));
        // Dismissing the prompt ends the check: the button is enabled again and the reason goes.
        answer(UpdatePrompt::Choice::dismiss);
        QVERIFY(rig.view->checkButton()->isEnabled());
        QCOMPARE(reason(rig), QString());
    }

    void linksOpenTheSitePages()
    {
        Rig rig;
        rig.session.signIn();
        rig.view->manageAccount()->click();
        rig.view->termsLink()->click();
        rig.view->privacyLink()->click();
        // The order of opened matches the click order: manage account, terms, privacy.
        QCOMPARE(rig.opened,
            (QList<QUrl> {QUrl(QStringLiteral("https://tarnu.example/settings")),
                QUrl(QStringLiteral("https://tarnu.example/terms")),
                QUrl(QStringLiteral("https://tarnu.example/privacy"))}));
        // A base path with a trailing slash is kept, and the page name is added after it.
        QCOMPARE(siteLink(QUrl(QStringLiteral("https://tarnu.example/app/")), QStringLiteral("terms")),
            QUrl(QStringLiteral("https://tarnu.example/app/terms")));
    }

    void footerLinkUnderlinesOnlyUnderThePointer()
    {
        Rig rig;
        TextLink *terms = rig.view->termsLink();
        const QImage resting = terms->grab().toImage();
        // The local, scene and global positions are all (2, 2). sendEvent delivers at once, so
        // hovered() holds straight after.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(terms, &enter);
        QVERIFY(terms->hovered());
        QVERIFY(terms->grab().toImage() != resting);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(terms, &leave);
        // Leaving restores exactly the resting pixels, so the underline is the only thing hover
        // changes.
        QCOMPARE(terms->grab().toImage(), resting);
    }
};

// A full application, since these tests build and show widgets.
QTEST_MAIN(SettingsViewTest)
#include "tst_settingsview.moc"
