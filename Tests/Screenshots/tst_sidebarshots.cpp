// Pictures of the sidebar alone with the demo data set, in English and Arabic, light and dark,
// written to the build tree for review ("screenshots/sidebar-<locale>-<theme>.png"), with a few
// pixel probes of what must hold in each: the surface colour, the trailing side of the badge.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Support/SidebarProbe.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Sidebar/SidebarRow.h"

#include "Kit/KitFixture.h"
#include "Support/SessionRig.h"

#include "Support/Paths.h"
#include "Support/Shots.h"
#include "Support/Waits.h"
#include <QDir>
#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

// Starts the development server once, signs a session in against an in-process fake backend, and
// seeds that backend with the server's own query answers, so each row draws the same demo data
// without a live connection.
class SidebarShotsTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<test::SessionRig> m_rig;

    // Asks the server's test route to run the named query and converts the "value" field of its
    // answer to JSON.
    JSON query(const QString &name)
    {
        const QJsonObject answer
            = m_server.post(QStringLiteral("/_test/query"), {{QStringLiteral("path"), name}});
        return JSON::fromQJsonValue(answer.value(QStringLiteral("value")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        // The server must be up before query() runs below; if it fails to start, initTestCase
        // fails and no row runs.
        QVERIFY(m_server.start());
        // A session signed in against an in-process backend that serves the demo user's data.
        m_rig = std::make_unique<test::SessionRig>(test::SessionRigOptions {
            .site = QUrl(QStringLiteral("https://tarnu.example")), .autoResolve = false});
        m_rig->signIn(
            AuthUser {QStringLiteral("user_demo"), QStringLiteral("Layla"), QStringLiteral("Haddad"), {}});
        FakeBackend *backend = m_rig->backend;
        // Each of these five queries gets the server's answer as its stored result on the fake
        // backend.
        for (const char *name : {"hub:overview", "notifications:list", "collaboration:listMyInvitations",
                 "hub:recentDecisions", "users:getMe"})
            backend->setResult(QString::fromLatin1(name), query(QString::fromLatin1(name)));
        // Besides its stored result, users:getMe is also pushed to the fake backend.
        backend->push(QStringLiteral("users:getMe"), query(QStringLiteral("users:getMe")));
    }

    // Drops the rig and its session while the server member is still alive; the server goes only
    // with the test object.
    void cleanupTestCase() { m_rig.reset(); }

    // Four rows, named from the locale and the theme: en-light, en-dark, ar-light, ar-dark.
    void sidebar_data()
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

    void sidebar()
    {
        TestObjects own;
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        // Language and theme are shared state; both go back to English and light at the end of the
        // row, so later rows start from a known base.
        test::setArabic(locale == u"ar");
        Theme::shared()->setDark(dark);
        Router router;
        router.go(Destination::space(QStringLiteral("sp_design")));
        Hub hub {&m_rig->slot};
        // The check always answers true, so the hub counts itself connected.
        hub.setConnectedCheck([] { return true; });
        hub.start();
        Sidebar sidebar(own.objects({.session = m_rig->session.get(),
            .router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = Toasts::shared(),
            .backend = &m_rig->slot}));
        // The direction is set on the widget itself as well as through the language.
        sidebar.setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // 260 points wide, so the probes at x = 130 fall in the middle of the surface.
        sidebar.resize(260, 780);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        QTRY_VERIFY(!SidebarProbe::loading(&sidebar));
        QVERIFY(test::settle(&sidebar)); // the avatar's placeholder, the layout and the first paint
        const QImage image = sidebar.grab().toImage();
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        const QString file = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/sidebar-%1-%2.png"))
                                 .arg(locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TARNU_COMPARE_SHOT(image, file);

        const Colors &c = Theme::shared()->colors();
        const qreal dpr = image.devicePixelRatio();
        // Takes points, not pixels: at a device pixel ratio of 2, at(130, 20) reads pixel (260,
        // 40).
        const auto at = [&](int x, int y) { return image.pixelColor(int(x * dpr), int(y * dpr)).rgb(); };
        QCOMPARE(at(130, 20), c.block(&ColorScheme::surface).rgb());
        QCOMPARE(at(130, 600), c.block(&ColorScheme::surface).rgb()); // under the list, too
        // The inbox badge sits at the trailing edge of its row.
        SidebarRow *inbox = SidebarProbe::pageRow(&sidebar, Destination::Kind::inbox);
        QVERIFY(inbox->count() > 0);
        const QPoint rowOrigin = inbox->mapTo(&sidebar, QPoint(0, 0));
        // 2 points inside the capsule's outer end, clear of its digit.
        const int trailing = locale == u"ar" ? rowOrigin.x() + 10 : rowOrigin.x() + inbox->width() - 10;
        const int leading = locale == u"ar" ? rowOrigin.x() + inbox->width() - 10 : rowOrigin.x() + 10;
        // 14 points down the row, at the badge's height.
        QCOMPARE(at(trailing, rowOrigin.y() + 14), c.block(&ColorScheme::fillStrong).rgb());
        // The mirrored point must not have the badge's fill, so the badge is known to sit on one
        // side only.
        QVERIFY(at(leading, rowOrigin.y() + 14) != c.block(&ColorScheme::fillStrong).rgb());
        test::setArabic(false);
        Theme::shared()->setDark(false);
    }
};

QTEST_MAIN(SidebarShotsTest)
#include "tst_sidebarshots.moc"
