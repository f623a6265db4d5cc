// The generated bundle information: defaults that a development build relies on.
#include <QUrl>
#include <QtTest>

#include "TarnuBuildConfig.h"

class BuildConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsPointAtLoopbackOrHttps_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("deployment") << QString::fromUtf8(tarnu::build::kDeploymentUrl);
        QTest::newRow("actions") << QString::fromUtf8(tarnu::build::kHttpActionsUrl);
        QTest::newRow("site") << QString::fromUtf8(tarnu::build::kSiteUrl);
    }
    void defaultsPointAtLoopbackOrHttps()
    {
        QFETCH(QString, url);
        const QUrl u(url);
        QVERIFY(u.isValid());
        const bool secure = u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("wss");
        QVERIFY2(secure || u.host() == QLatin1String("127.0.0.1") || u.host() == QLatin1String("localhost"),
            qPrintable(url));
    }
    void versionIsSet() { QVERIFY(qstrlen(tarnu::build::kVersion) > 0); }
};

QTEST_GUILESS_MAIN(BuildConfigTest)
#include "tst_buildconfig.moc"
