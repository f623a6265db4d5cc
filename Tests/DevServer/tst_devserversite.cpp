// The stand-ins for the web site's pages that tarnu-devserver serves, so the client's links lead
// somewhere in the demo.
#include <QtTest>

#include "DevServer/DevServerHarness.h"

using namespace tarnu::testing;

class DevServerSiteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    // Stops the server explicitly once all the rows have run.
    void cleanupTestCase() { m_server.stop(); }

    void linkedPagesAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("terms") << "/terms" << 200;
        QTest::newRow("privacy") << "/privacy" << 200;
        QTest::newRow("account settings") << "/settings" << 200;
        QTest::newRow("a space") << "/spaces/sp_roadmap" << 200;
        QTest::newRow("an idea, as copied links are") << "/spaces/sp_roadmap/ideas/i1" << 200;
        // An id with an encoded percent sign and an encoded space still answers a page.
        QTest::newRow("an id with escapes") << "/spaces/50%25%20off" << 200;
        QTest::newRow("no space id") << "/spaces/" << 404;
        // Under a space, only the ideas path is accepted; other sub-paths answer 404.
        QTest::newRow("something else under a space") << "/spaces/a/blocks/b" << 404;
        QTest::newRow("unknown page") << "/nowhere" << 404;
    }
    void linkedPagesAnswer()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const HttpResult result = m_server.request("GET", path);
        QCOMPARE(result.status, status);
        if (status == 200) {
            // Header names are looked up in lower case.
            QVERIFY(result.headers.value("content-type").startsWith("text/html"));
            QVERIFY(result.body.contains("<h1>"));
        }
    }

    // Text from the address goes into the page escaped.
    void idsAreEscapedInThePage()
    {
        // The path is the percent-encoded form of a tag; the page must show it as escaped text and
        // never as raw markup.
        const HttpResult result = m_server.request("GET", QStringLiteral("/spaces/%3Cb%3Ex"));
        QCOMPARE(result.status, 200);
        QVERIFY(result.body.contains("&lt;b&gt;x"));
        QVERIFY(!result.body.contains("<b>x"));
    }

private:
    // One server process is shared by all rows and stopped in cleanupTestCase.
    DevServerProcess m_server;
};

QTEST_GUILESS_MAIN(DevServerSiteTest)
#include "tst_devserversite.moc"
