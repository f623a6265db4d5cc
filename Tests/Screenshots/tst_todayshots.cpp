// Pictures of the today page with the demo data set (loading, empty, full, a hovered tile) and of
// the new-space sheet showing its error line, in English and Arabic, light and dark, written to
// the build tree for review ("screenshots/today-<state>-<locale>-<theme>.png"), with pixel probes
// of what must hold in each.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Support/HeldWallClock.h"
#include "Support/NewSpaceSheetProbe.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TileGrid.h"
#include "Tarnu/Today/TodayView.h"

#include "Kit/KitFixture.h"
#include "Support/SessionRig.h"

#include "Support/Paths.h"
#include "Support/Shots.h"
#include "Support/TodayViewProbe.h"
#include "Support/Waits.h"
#include <QDir>
#include <QEnterEvent>
#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

// initTestCase starts the dev server and signs in once for all rows. Each test builds its own
// router, hub and view on top of that session. cleanupTestCase resets the look and drops the rig.
class TodayShotsTest : public QObject {
    Q_OBJECT
    TestObjects own;

    // Started in initTestCase with the picture-moment arguments. The answers that query() reads
    // from it are the data set every picture shows.
    DevServerProcess m_server;
    // Held through a pointer so that cleanupTestCase can destroy the session explicitly, after the
    // look is reset.
    std::unique_ptr<test::SessionRig> m_rig;

    // Posts the query name as "path" to the server's test route and returns the "value" member of
    // its answer as JSON.
    JSON query(const QString &name)
    {
        const QJsonObject answer
            = m_server.post(QStringLiteral("/_test/query"), {{QStringLiteral("path"), name}});
        return JSON::fromQJsonValue(answer.value(QStringLiteral("value")));
    }

    // Creates the screenshots folder if needed. For example, ("full", "ar", true) gives
    // today-full-ar-dark.png under the build tree.
    static QString file(const QString &state, const QString &locale, bool dark)
    {
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        return (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/today-%1-%2-%3.png"))
            .arg(state, locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }

    // Four rows, en-light, en-dark, ar-light and ar-dark, shared by every test's _data slot. It is
    // declared outside the slots, so QtTest does not run it as a test.
    static void all_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        for (const char *locale : {"en", "ar"}) {
            for (bool dark : {false, true}) {
                const QByteArray name = QByteArray(locale) + (dark ? "-dark" : "-light");
                QTest::newRow(name.constData()) << QString::fromLatin1(locale) << dark;
            }
        }
    }

    // Both settings are global and persist across rows until cleanupTestCase sets them back.
    void look(const QString &locale, bool dark)
    {
        test::setArabic(locale == u"ar");
        Theme::shared()->setDark(dark);
    }

    // Each call gives the view a new HeldWallClock, so times shown relative to now stay fixed
    // across runs. hub may be null, as for the sheet.
    Objects objects(Router *router, Hub *hub)
    {
        return own.objects({.session = m_rig->session.get(),
            .router = router,
            .prefs = Prefs::shared(),
            .hub = hub,
            .toasts = Toasts::shared(),
            .clock = std::make_shared<test::HeldWallClock>(),
            .backend = &m_rig->slot});
    }

    // Scales logical coordinates by the image's device pixel ratio; at 2.0, (5, 400) reads the
    // pixel at (10, 800).
    static QRgb at(const QImage &image, int x, int y)
    {
        const qreal dpr = image.devicePixelRatio();
        return image.pixelColor(int(x * dpr), int(y * dpr)).rgb();
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        // Without the server there is no data, so initTestCase fails and every test is skipped.
        QVERIFY(m_server.start(test::pictureMomentArgs()));
        m_rig = std::make_unique<test::SessionRig>(test::SessionRigOptions {
            .site = QUrl(QStringLiteral("https://tarnu.example")), .autoResolve = false});
        m_rig->signIn(
            AuthUser {QStringLiteral("user_demo"), QStringLiteral("Layla"), QStringLiteral("Haddad"), {}});
        FakeBackend *backend = m_rig->backend;
        // Each of the five names gets the server's answer as its standing result. users:getMe is
        // pushed once more on top of that.
        for (const char *name : {"hub:overview", "notifications:list", "collaboration:listMyInvitations",
                 "hub:recentDecisions", "users:getMe"})
            backend->setResult(QString::fromLatin1(name), query(QString::fromLatin1(name)));
        backend->push(QStringLiteral("users:getMe"), query(QStringLiteral("users:getMe")));
    }

    void cleanupTestCase()
    {
        test::setArabic(false);
        Theme::shared()->setDark(false);
        m_rig.reset();
    }

    void loading_data() { all_data(); }
    void loading()
    {
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        look(locale, dark);
        Router router;
        Hub hub {&m_rig->slot}; // never started: no overview yet
        TodayView view(objects(&router, &hub));
        view.resize(900, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Checked before settle, because the view must already be showing its loading state when
        // it first appears.
        QVERIFY(TodayViewProbe::loading(&view));
        QVERIFY(test::settle(&view));
        const QImage image = view.grab().toImage();
        TARNU_COMPARE_SHOT(image, file(QStringLiteral("loading"), locale, dark));
        // x = 5 lies in the margin, so the pixel there must be the plain canvas colour of the
        // current theme.
        QCOMPARE(at(image, 5, 400), Theme::shared()->colors().block(&ColorScheme::canvas).rgb());
    }

    void empty_data() { all_data(); }
    void empty()
    {
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        look(locale, dark);
        Router router;
        Hub hub {&m_rig->slot};
        // The hub is told it is connected and then started, so it requests the overview through
        // the backend.
        hub.setConnectedCheck([] { return true; });
        hub.start();
        TodayView view(objects(&router, &hub));
        view.resize(900, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Waits for the standing answers from initTestCase to arrive before replacing them.
        QTRY_VERIFY(!TodayViewProbe::loading(&view));
        // Everything answered, nothing to show.
        FakeBackend *backend = m_rig->backend;
        // Empty answers for all four lists are pushed after the demo data has loaded, and the
        // no-spaces view must then be visible.
        backend->push(
            QStringLiteral("hub:overview"), JSON::object({{QStringLiteral("cards"), JSON::array()}}));
        backend->push(QStringLiteral("notifications:list"), JSON::array());
        backend->push(QStringLiteral("collaboration:listMyInvitations"), JSON::array());
        backend->push(QStringLiteral("hub:recentDecisions"), JSON::array());
        QVERIFY(TodayViewProbe::noSpaces(&view)->isVisible());
        QVERIFY(test::settle(&view));
        const QImage image = view.grab().toImage();
        TARNU_COMPARE_SHOT(image, file(QStringLiteral("empty"), locale, dark));
    }

    void full_data() { all_data(); }
    void full()
    {
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        look(locale, dark);
        Router router;
        Hub hub {&m_rig->slot};
        hub.setConnectedCheck([] { return true; });
        hub.start();
        TodayView view(objects(&router, &hub));
        // Tall enough that every section of the full data set fits in one grab.
        view.resize(900, 1900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(!TodayViewProbe::loading(&view));
        // Waits for the invitations section, since the view may show other sections before it.
        QTRY_VERIFY(TodayViewProbe::shownSections(&view).contains(Today::Section::invitations));
        QVERIFY(TodayViewProbe::tiles(&view).size() >= 6);
        // At a width of 900 the grid must lay out three columns.
        QCOMPARE(TodayViewProbe::grid(&view)->columns(), 3);
        QVERIFY(test::settle(&view));
        QImage image = view.grab().toImage();
        TARNU_COMPARE_SHOT(image, file(QStringLiteral("full"), locale, dark));

        // The first tile sits at the leading edge of the grid.
        SpaceTile *first = TodayViewProbe::tiles(&view).first();
        const QPoint origin = first->mapTo(&view, QPoint(0, 0));
        const int gridLeading = TodayViewProbe::grid(&view)->mapTo(&view, QPoint(0, 0)).x();
        // A tile may reach into its outset. In Arabic, the first tile's right edge must come
        // within SpaceTile::kOutset of the grid's right edge; in English, its left edge must be at
        // or before the grid's left edge.
        if (locale == u"ar")
            QVERIFY(origin.x() + first->width()
                >= gridLeading + TodayViewProbe::grid(&view)->width() - SpaceTile::kOutset);
        else
            QVERIFY(origin.x() <= gridLeading);

        // Hovered: the card lifts with its shadow and stronger border.
        QEnterEvent enter(QPointF(30, 30), QPointF(30, 30), first->mapToGlobal(QPointF(30, 30)));
        QCoreApplication::sendEvent(first, &enter);
        QTRY_COMPARE(first->lift(), 1.0);
        QVERIFY(test::settle(&view));
        image = view.grab().toImage();
        TARNU_COMPARE_SHOT(image, file(QStringLiteral("hover"), locale, dark));
    }

    void sheetError_data() { all_data(); }
    void sheetError()
    {
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        look(locale, dark);
        Router router;
        // The new-space modal is set on the router before the sheet is built.
        router.setModal(Modal::newSpace());
        // The sheet over the canvas, as the modal host shows it.
        QWidget backdrop;
        // The backdrop paints the canvas colour behind the sheet in the row's direction. As the
        // sheet's Qt parent, it deletes the sheet when it goes out of scope.
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, Theme::shared()->colors().block(&ColorScheme::canvas));
        backdrop.setPalette(palette);
        backdrop.setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        auto *sheet = new NewSpaceSheet(objects(&router, nullptr), &backdrop);
        backdrop.resize(sheet->sizeHint());
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        NewSpaceSheetProbe::topicField(sheet)->setText(
            locale == u"ar" ? QStringLiteral("خطة الربع") : QStringLiteral("Q3 planning"));
        // Picks the second template row. at() asserts if fewer than two rows exist.
        NewSpaceSheetProbe::templateRows(sheet).at(1)->click();
        // create() is called with a topic and a template set, so a request is actually sent.
        sheet->create();
        // Everything pending fails, this create among them.
        while (m_rig->backend->failNext()) { }
        QTRY_VERIFY(sheet->error());
        QVERIFY(test::settle(&backdrop));
        // The error line changes the sheet's size hint, so the sheet and then the backdrop are
        // resized to it before the grab.
        sheet->resize(sheet->sizeHint());
        backdrop.resize(sheet->size());
        QVERIFY(test::settle(&backdrop));
        const QImage image = backdrop.grab().toImage();
        TARNU_COMPARE_SHOT(image, file(QStringLiteral("sheet"), locale, dark));
    }
};

QTEST_MAIN(TodayShotsTest)
#include "tst_todayshots.moc"
