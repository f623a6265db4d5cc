// No browser opens a page: the user's $BROWSER fails, or there is nothing to open pages with. The
// sign-in screen says so under its waiting line and gives the sign-in page's address to copy; a
// user who opens it in a browser by hand still signs in against tarnu-devserver. Any other page
// (the terms, a link block) comes in a notice with its address to copy.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Kit/KitFixture.h"
#include "Support/DevServerSession.h"
#include "Support/MemoryCredentialStore.h"
#include "Support/SignInViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TaskProbe.h"
#include "Tarnu/App/AppUrls.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/LinkBody.h"
#include "Tarnu/Chrome/BrowserNotice.h"
#include "Tarnu/Controls/AddressToCopy.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextLink.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shell/SignInView.h"

using namespace tarnu;
using namespace tarnu::testing;

namespace {

// Runs `body` with the browser the case names: a $BROWSER that fails, or no browser at all (no
// $BROWSER, and no xdg-open on the way to be found).
void withBrowser(const QString &kind, const QTemporaryDir &dir, const std::function<void()> &body)
{
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    if (kind == u"failing") {
        const QString script = dir.filePath(QStringLiteral("browser"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"browser: cannot open display\" >&2\nexit 1\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        qputenv("BROWSER", script.toLocal8Bit());
    } else {
        qunsetenv("BROWSER");
        qputenv("PATH", dir.path().toLocal8Bit());
    }
    body();
    qputenv("PATH", path);
    if (browser.isNull())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", browser);
}

// The page opened the application's way, through the desktop's browser.
void openWithOpener(const QUrl &page, std::function<void()> notOpened)
{
    Opener::openOwn(page, std::move(notOpened));
}

QLineEdit *line(AddressToCopy *address)
{
    return qobject_cast<QLineEdit *>(address->field()->editor());
}

} // namespace

class BrowserFailsTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    Backend m_backend;

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
        Prefs::shared()->setLocale(QStringLiteral("en"));
        QVERIFY(m_server.start());
        // As the application does: an address no browser took comes in a notice.
        Opener::setReport([](const QUrl &url) { BrowserNotice::present(url); });
    }

    void cleanupTestCase() { Opener::setReport({}); }

    void cleanup()
    {
        if (BrowserNotice *notice = BrowserNotice::shown())
            notice->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void signInTellsAndGivesTheAddress_data()
    {
        QTest::addColumn<QString>("browser");
        QTest::newRow("a $BROWSER that fails") << QStringLiteral("failing");
        QTest::newRow("no browser at all") << QStringLiteral("none");
    }

    // The user presses "Continue with Google" and no browser opens: the screen says so, with the
    // page's address; copied into a browser by hand, it signs the user in.
    void signInTellsAndGivesTheAddress()
    {
        QFETCH(QString, browser);
        QTemporaryDir dir;
        auto keyring = std::make_shared<MemoryCredentialStore>();
        Session::Environment environment = devServerEnvironment(m_server.httpBase(), &m_backend, keyring);
        environment.clock = Clock::system();
        environment.bringToFront = [] {};
        environment.openUrl = openWithOpener;
        auto session = std::make_unique<Session>(std::move(environment));
        TaskProbe<> started(session->start());
        QTRY_VERIFY_WITH_TIMEOUT(started.isDone(), 10000);

        SignInView view(nullptr, *session, *Prefs::shared(), QUrl(m_server.httpBase()));
        view.resize(1180, 780);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!SignInViewProbe::unopenedArea(&view)->isVisible());

        withBrowser(browser, dir, [&] {
            auto *google = view.findChild<TarnuButton *>(QStringLiteral("oauth_google"));
            QVERIFY(google);
            QTest::mouseClick(google, Qt::LeftButton, {}, google->rect().center());
            QCOMPARE(view.state(), SignInView::State::waiting);
            QTRY_VERIFY_WITH_TIMEOUT(SignInViewProbe::unopenedArea(&view)->isVisible(), 10000);
        });
        QVERIFY(session->waitingForBrowser());
        QCOMPARE(
            SignInViewProbe::unopenedText(&view)->text(), Prefs::shared()->copy()[u"mac.signInNoBrowser"]);
        const QUrl page = SignInViewProbe::unopenedAddress(&view)->address();
        QCOMPARE(page.path(), QStringLiteral("/sign-in/desktop"));
        QCOMPARE(line(SignInViewProbe::unopenedAddress(&view))->text(), QString::fromUtf8(page.toEncoded()));
        QVERIFY(line(SignInViewProbe::unopenedAddress(&view))->isReadOnly());

        // Copied with the button, as a user would.
        TarnuButton *copy = SignInViewProbe::unopenedAddress(&view)->copyButton();
        QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(page.toEncoded()));
        QCOMPARE(copy->text(), Prefs::shared()->copy()[u"mac.addressCopied"]);

        // Opened by hand in a browser, which hands the sign-in back to the client.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl::fromEncoded(QGuiApplication::clipboard()->text().toUtf8()));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = network.get(request);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        const QUrl callback = QUrl::fromEncoded(reply->rawHeader("Location"));
        reply->deleteLater();
        QCOMPARE(callback.scheme(), QStringLiteral("tarnu"));
        openAppUrl(callback, Router::shared(), session.get());
        QTRY_COMPARE_WITH_TIMEOUT(session->phase(), Session::Phase::ready, 10000);
        QVERIFY(!session->unopenedPage());
        QVERIFY(!SignInViewProbe::unopenedArea(&view)->isVisible());
        session.reset();
        m_backend.setClient(nullptr);
    }

    // Cancelling the sign-in takes the address away with the waiting line.
    void cancellingTakesTheAddressAway()
    {
        QTemporaryDir dir;
        auto keyring = std::make_shared<MemoryCredentialStore>();
        Session::Environment environment = devServerEnvironment(m_server.httpBase(), &m_backend, keyring);
        environment.clock = Clock::system();
        environment.bringToFront = [] {};
        environment.openUrl = openWithOpener;
        Session session(std::move(environment));
        SignInView view(nullptr, session, *Prefs::shared(), QUrl(m_server.httpBase()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        withBrowser(QStringLiteral("failing"), dir, [&] {
            session.signIn(QStringLiteral("oauth_google"));
            QTRY_VERIFY_WITH_TIMEOUT(SignInViewProbe::unopenedArea(&view)->isVisible(), 10000);
        });
        QTest::mouseClick(SignInViewProbe::cancelButton(&view), Qt::LeftButton, {},
            SignInViewProbe::cancelButton(&view)->rect().center());
        QCOMPARE(view.state(), SignInView::State::choosing);
        QVERIFY(!SignInViewProbe::unopenedArea(&view)->isVisible());
        QVERIFY(!session.unopenedPage());
        m_backend.setClient(nullptr);
    }

    void otherPagesComeInANotice_data()
    {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("what");
        QTest::newRow("terms, failing $BROWSER") << QStringLiteral("failing") << QStringLiteral("terms");
        QTest::newRow("terms, no browser") << QStringLiteral("none") << QStringLiteral("terms");
        QTest::newRow("link block, failing $BROWSER") << QStringLiteral("failing") << QStringLiteral("link");
    }

    // A page of ours (the terms link) or a link block's address: the notice comes with the
    // address, takes the keyboard on its copy button, and Escape closes it.
    void otherPagesComeInANotice()
    {
        QFETCH(QString, browser);
        QFETCH(QString, what);
        QTemporaryDir dir;
        QUrl expected;
        std::unique_ptr<QWidget> widget;
        if (what == u"terms") {
            expected = QUrl(QStringLiteral("https://tarnu.example/terms"));
            widget = std::make_unique<TextLink>(QStringLiteral("Terms"), expected);
        } else {
            expected = QUrl(QStringLiteral("https://example.com/brief"));
            widget = std::make_unique<LinkBody>(JSON::object({{QStringLiteral("_id"), QStringLiteral("l")},
                {QStringLiteral("type"), QStringLiteral("link")},
                {QStringLiteral("content"),
                    JSON::object({{QStringLiteral("url"), expected.toString()},
                        {QStringLiteral("title"), QStringLiteral("Brief")}})}}));
            widget->resize(360, 60);
        }
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        withBrowser(browser, dir, [&] {
            QWidget *target = widget.get();
            if (auto *button = widget->findChild<QAbstractButton *>())
                target = button;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(BrowserNotice::shown(), 10000);
        });
        BrowserNotice *notice = BrowserNotice::shown();
        QCOMPARE(notice->address(), expected);
        QCOMPARE(line(notice->addressView())->text(), expected.toString());
        QCOMPARE(notice->textView()->text(), Prefs::shared()->copy()[u"mac.noBrowserText"]);
        QTRY_COMPARE(QApplication::focusWidget(), notice->addressView()->copyButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected.toString());
        QTest::keyClick(notice, Qt::Key_Escape);
        QTRY_VERIFY(!BrowserNotice::shown());
    }
};

QTEST_MAIN(BrowserFailsTest)
#include "tst_browserfails.moc"
