// The build-time configuration: the address rules configuring enforces (plain http/ws only for
// loopback hosts), and the configured values reaching the client unchanged.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "Support/Paths.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Updates/Updates.h"
#include "TarnuBuildConfig.h"

using namespace tarnu;

namespace {

// Result of one configure run. ok is true only when cmake exited normally with code 0 and the
// generated header holds the value. said carries cmake's output, or the reason the run was judged
// failed. The default value ({}) means the script file could not be written and nothing was said.
struct Configured {
    bool ok = false;
    QString said;
};

// Runs the build configuration's own rules (cmake/BuildConfig.cmake) with `variable` set to
// `value`, writing the header into a folder of its own.
Configured configure(const QString &variable, const QString &value)
{
    // The temporary folder is deleted when the function returns, so each run writes its header
    // into an empty folder and no header from an earlier row can pass the header check.
    QTemporaryDir dir;
    // The script fakes just enough of a project for the rules file to run in cmake's script mode:
    // an add_custom_target that does nothing, a version, and source and binary folders. SRC and
    // OUT come from the -D arguments.
    QFile script(dir.filePath(QStringLiteral("configure.cmake")));
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // Targets cannot be made by a script; the rules and the header can.
    script.write("function(add_custom_target)\nendfunction()\n"
                 "set(PROJECT_VERSION 0.1.0)\n"
                 "set(CMAKE_SOURCE_DIR \"${SRC}\")\n"
                 "set(CMAKE_BINARY_DIR \"${OUT}\")\n"
                 "include(\"${SRC}/cmake/BuildConfig.cmake\")\n");
    // Closed before cmake starts so the script is complete on disk when cmake reads it.
    script.close();
    QProcess cmake;
    // Merging puts errors and status lines into one stream, so the message checks see what cmake
    // printed on either channel.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments go as a list, so a URL with ':' or '@' reaches cmake as one -D argument
    // without shell quoting. The -D options come before -P so they are set when the script runs.
    cmake.start(QStandardPaths::findExecutable(QStringLiteral("cmake")),
        {QStringLiteral("-DSRC=") + testing::sourceDir(), QStringLiteral("-DOUT=") + dir.path(),
            QStringLiteral("-D%1=%2").arg(variable, value), QStringLiteral("-P"), script.fileName()});
    // A run that takes more than 60 seconds is reported as a failure instead of blocking the test.
    if (!cmake.waitForFinished(60000))
        return {false, QStringLiteral("cmake did not finish")};
    // Its messages come wrapped to the terminal's width.
    const QString said = QString::fromLocal8Bit(cmake.readAll()).simplified();
    // A crash counts as a failure even if its exit code reads 0. A rejected value shows up here as
    // a nonzero exit code.
    const bool ok = cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
    // What was configured is what the header says.
    QFile header(dir.filePath(QStringLiteral("generated/TarnuBuildConfig.h")));
    // Only a successful run is checked against the header, so a rejected value keeps cmake's own
    // message in said. The check is a byte search of the whole header, so the value only has to
    // appear somewhere in it.
    if (ok && (!header.open(QIODevice::ReadOnly) || !header.readAll().contains(value.toUtf8())))
        return {false, QStringLiteral("the header does not hold ") + value};
    return {ok, said};
}

// The value `variable` was configured with in this build tree.
QString cached(const QString &variable)
{
    // Reads the cache of the tree this test was built in, not the temporary one, so it reports the
    // values this build used.
    QFile cache(testing::binaryDir() + QStringLiteral("/CMakeCache.txt"));
    // Returns marker texts instead of an empty string, so a failed comparison shows why no value
    // was found.
    if (!cache.open(QIODevice::ReadOnly))
        return QStringLiteral("<no cache>");
    const QRegularExpression line(
        QStringLiteral("^%1:[A-Z]+=(.*)$").arg(variable), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(cache.readAll()));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<not set>");
}

} // namespace

// Runs the configure rules on address settings in a scratch folder. Also checks that the constants
// compiled into this binary equal the build tree's cache and what Session::Environment and
// BundleInfo hand out.
class BuildConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the setting, the address, and whether configuring should succeed. Two kinds
    // of look-alike host are rejected: a loopback-looking prefix of a longer host name, and
    // loopback in the user part before '@', where the real host is the name after it.
    void onlyLoopbackHostsMayUsePlainSchemes_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        const QString deployment = QStringLiteral("TARNU_DEPLOYMENT_URL");
        const QString site = QStringLiteral("TARNU_SITE_URL");
        const QString feed = QStringLiteral("TARNU_UPDATE_FEED_URL");
        QTest::newRow("ws to loopback") << deployment << "ws://127.0.0.1:8187" << true;
        QTest::newRow("ws to another loopback address") << deployment << "ws://127.8.9.10:8187" << true;
        QTest::newRow("http to localhost") << site << "http://localhost:8187" << true;
        QTest::newRow("http to IPv6 loopback") << site << "http://[::1]:8187/" << true;
        QTest::newRow("wss anywhere") << deployment << "wss://backend.tarnu.example" << true;
        QTest::newRow("https anywhere") << site << "https://tarnu.example/" << true;
        QTest::newRow("no feed: updates off") << feed << "" << true;
        QTest::newRow("ws to a host") << deployment << "ws://backend.tarnu.example" << false;
        QTest::newRow("http to a host") << site << "http://tarnu.example" << false;
        QTest::newRow("http feed") << feed << "http://tarnu.example/appcast.xml" << false;
        QTest::newRow("a host that starts like loopback")
            << site << "http://127.0.0.1.evil.example/" << false;
        QTest::newRow("a host that starts like localhost")
            << site << "http://localhost.evil.example/" << false;
        QTest::newRow("loopback as the user part") << site << "http://127.0.0.1@evil.example/" << false;
        QTest::newRow("another scheme") << site << "ftp://tarnu.example/" << false;
        QTest::newRow("not an address") << deployment << "backend.tarnu.example" << false;
    }
    // Skipped instead of failed when cmake is not on the PATH.
    void onlyLoopbackHostsMayUsePlainSchemes()
    {
        QFETCH(QString, variable);
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        if (QStandardPaths::findExecutable(QStringLiteral("cmake")).isEmpty())
            QSKIP("no cmake");
        const Configured configured = configure(variable, url);
        QVERIFY2(configured.ok == accepted, qPrintable(configured.said));
        if (!accepted) {
            // The failure names the setting, the address and what to use.
            QVERIFY2(configured.said.contains(variable + u'=' + url), qPrintable(configured.said));
            if (url.startsWith(u"http:") || url.startsWith(u"ws:")) {
                QVERIFY2(configured.said.contains(QStringLiteral("plain ") + url.section(u':', 0, 0)),
                    qPrintable(configured.said));
                QVERIFY2(configured.said.contains(QStringLiteral("https/wss")), qPrintable(configured.said));
            }
        }
    }

    // Pairs each cache variable with the constant this binary was compiled with from the generated
    // header.
    void theConfiguredValuesReachTheClient_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("baked");
        QTest::newRow("deployment") << "TARNU_DEPLOYMENT_URL" << QString::fromUtf8(build::kDeploymentUrl);
        QTest::newRow("actions") << "TARNU_HTTP_ACTIONS_URL" << QString::fromUtf8(build::kHttpActionsUrl);
        QTest::newRow("key") << "TARNU_AUTH_PUBLISHABLE_KEY" << QString::fromUtf8(build::kAuthPublishableKey);
        QTest::newRow("auth host") << "TARNU_AUTH_BASE_URL" << QString::fromUtf8(build::kAuthBaseUrl);
        QTest::newRow("site") << "TARNU_SITE_URL" << QString::fromUtf8(build::kSiteUrl);
        QTest::newRow("feed") << "TARNU_UPDATE_FEED_URL" << QString::fromUtf8(build::kUpdateFeedUrl);
        QTest::newRow("version") << "TARNU_VERSION" << QString::fromUtf8(build::kVersion);
        QTest::newRow("build") << "TARNU_BUILD" << QString::fromUtf8(build::kBuild);
        QTest::newRow("bundle") << "TARNU_BUNDLE_ID" << QString::fromUtf8(build::kBundleId);
    }
    // Equality shows each value went from the cache into the header unchanged, compared as UTF-8
    // text.
    void theConfiguredValuesReachTheClient()
    {
        QFETCH(QString, variable);
        QFETCH(QString, baked);
        QCOMPARE(baked, cached(variable));
    }

    // What the client makes of them: addresses that parse strictly, each where it belongs.
    void theClientReadsTheBakedValues()
    {
        // live() must carry each baked constant into its field. The deployment address must also
        // parse in strict mode and use ws or wss.
        const Session::Environment live = Session::Environment::live();
        QCOMPARE(live.deploymentUrl, QUrl(QString::fromUtf8(build::kDeploymentUrl)));
        QVERIFY(QUrl(QString::fromUtf8(build::kDeploymentUrl), QUrl::StrictMode).isValid());
        QVERIFY(
            QStringList({QStringLiteral("ws"), QStringLiteral("wss")}).contains(live.deploymentUrl.scheme()));
        QCOMPARE(live.httpActionsUrl, QUrl(QString::fromUtf8(build::kHttpActionsUrl)));
        QVERIFY(live.httpActionsUrl.isValid());
        QCOMPARE(live.site, QUrl(QString::fromUtf8(build::kSiteUrl)));
        QVERIFY(live.site.isValid());
        QCOMPARE(live.publishableKey, QString::fromUtf8(build::kAuthPublishableKey));
        QVERIFY(!live.publishableKey.isEmpty());
        QCOMPARE(live.bundleId, QString::fromUtf8(build::kBundleId));

        // Version and build come back as optionals and must be set. An unset feed becomes an empty
        // string before the comparison, so it matches an empty baked feed. The version must be
        // dot-separated digits: 0.1.0 passes, 0.1.0-beta does not.
        const BundleInfo bundle = BundleInfo::fromBuild();
        QCOMPARE(bundle.shortVersion, std::optional<QString>(QString::fromUtf8(build::kVersion)));
        QCOMPARE(bundle.build, std::optional<QString>(QString::fromUtf8(build::kBuild)));
        QCOMPARE(bundle.feedUrl.value_or(QString()), QString::fromUtf8(build::kUpdateFeedUrl));
        // Compared number by number with the feed's versions.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)*$")).match(*bundle.shortVersion).hasMatch(),
            build::kVersion);
    }
};

// Runs under a core application, with no GUI.
QTEST_GUILESS_MAIN(BuildConfigTest)
#include "tst_buildconfig.moc"
