// The opener: our own addresses open as given; addresses written by other users open only over
// http or https (and mail where a screen allows it).
#include <QtTest>

#include "Tarnu/Base/Opener.h"

using namespace tarnu;

// Each test installs a handler that records URLs in m_opened instead of opening them, so a test
// checks what would have been opened.
class OpenerTest : public QObject {
    Q_OBJECT

    QList<QUrl> m_opened;

private Q_SLOTS:
    // Runs before every test function and every data row, so each row starts with an empty list
    // and a fresh handler.
    void init()
    {
        m_opened.clear();
        Opener::setHandler([this](const QUrl &url) { m_opened << url; });
    }
    // Clears the handler after each test so no later code records into this object.
    void cleanup() { Opener::setHandler({}); }

    void userContent_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plain");
        // plain is the verdict with mail not allowed; withMail is the verdict with
        // Opener::Mail::allowed. A mailto row with an address gives false then true, and an empty
        // mailto gives false for both.
        QTest::addColumn<bool>("withMail");
        QTest::newRow("https") << "https://example.com/a?b=c#d" << true << true;
        QTest::newRow("http") << "http://example.com" << true << true;
        QTest::newRow("scheme in capitals") << "HTTPS://example.com" << true << true;
        QTest::newRow("no host") << "https:///path" << false << false;
        QTest::newRow("mailto") << "mailto:someone@example.com" << false << true;
        QTest::newRow("empty mailto") << "mailto:" << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        QTest::newRow("our own scheme") << "tarnu://auth/callback?code=x" << false << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false << false;
        QTest::newRow("ftp") << "ftp://example.com/file" << false << false;
        QTest::newRow("relative") << "example.com/page" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void userContent()
    {
        QFETCH(QString, address);
        QFETCH(bool, plain);
        QFETCH(bool, withMail);
        const QUrl url(address);
        QCOMPARE(Opener::isSafeUserContent(url), plain);
        QCOMPARE(Opener::isSafeUserContent(url, Opener::Mail::allowed), withMail);

        // openUserContent must return the same verdict as isSafeUserContent and pass the URL to
        // the handler only when it returns true.
        QCOMPARE(Opener::openUserContent(url), plain);
        QCOMPARE(m_opened, plain ? QList<QUrl> {url} : QList<QUrl> {});
        m_opened.clear();
        QCOMPARE(Opener::openUserContent(url, Opener::Mail::allowed), withMail);
        QCOMPARE(m_opened, withMail ? QList<QUrl> {url} : QList<QUrl> {});
    }

    void ownAddressesOpenAsGiven()
    {
        const QUrl own(QStringLiteral("tarnu://auth/callback"));
        // The tarnu callback address, which the user-content check rejects, reaches the handler
        // unchanged through openOwn.
        Opener::openOwn(own);
        QCOMPARE(m_opened, QList<QUrl> {own});
    }
};

QTEST_GUILESS_MAIN(OpenerTest)
#include "tst_opener.moc"
