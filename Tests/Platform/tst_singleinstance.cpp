// One client per user: a later launch hands its tarnu:// URLs to the running client over a local
// socket and exits. In-process for the rules, and with two real client processes for the road.
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include "Platform/Desktop/SingleInstance.h"
#include "TarnuBuildConfig.h"

#include "Support/Paths.h"
#include "Support/Waits.h"
#include <unistd.h>

using namespace tarnu;

namespace {

QString executable()
{
    return (tarnu::testing::binaryDir() + QStringLiteral("/bin/tarnu"));
}

// The environment of a client process started by this suite: its own runtime folder, offscreen,
// and no session bus, so that it never touches the keyring of whoever runs the tests.
QProcessEnvironment clientEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnu.desktop.debug=true"));
    return environment;
}

// A raw sender, for what handOver() never sends.
void sendRaw(const QString &path, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    QVERIFY(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    // The running side closes every connection once it has read (or cut) the message: wait for
    // that before this side goes away.
    QVERIFY(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, test::kWaitMs));
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString socketPath(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void launchArgumentsKeepOnlyAppUrls()
    {
        const QString longUrl = QStringLiteral("tarnu://spaces/") + QString(9000, u'a');
        QStringList arguments {QStringLiteral("--verbose"), QStringLiteral("tarnu://spaces/a?idea=b"),
            QStringLiteral("https://tarnu.app/spaces/a"), QStringLiteral("file:///etc/passwd"), longUrl,
            QStringLiteral("TARNU://inbox")};
        for (int i = 0; i < 20; ++i)
            arguments << QStringLiteral("tarnu://spaces/s%1").arg(i);
        const QList<QUrl> urls = SingleInstance::appUrls(arguments);
        QCOMPARE(urls.size(), SingleInstance::kMaxUrls);
        QCOMPARE(urls[0], QUrl(QStringLiteral("tarnu://spaces/a?idea=b")));
        QCOMPARE(urls[1], QUrl(QStringLiteral("tarnu://inbox")));
        QCOMPARE(urls[2], QUrl(QStringLiteral("tarnu://spaces/s0")));
    }

    void theSocketIsPerUserInTheRuntimeFolder()
    {
        const QString path = SingleInstance::defaultSocketPath();
        QVERIFY(path.endsWith(QStringLiteral("-%1.socket").arg(getuid())));
        QVERIFY(QFileInfo(path).fileName().startsWith(QString::fromUtf8(build::kBundleId) + u'-'));
    }

    void aLaterLaunchHandsItsUrlsOver()
    {
        SingleInstance running(socketPath("a.socket"));
        QCOMPARE(running.claim({}), SingleInstance::Role::Primary);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::urlReceived);

        const QList<QUrl> urls {QUrl(QStringLiteral("tarnu://auth/callback?code=c&state=s")),
            QUrl(QStringLiteral("tarnu://spaces/a"))};
        // The later launch blocks while it waits, so it runs on another thread here.
        QFuture<SingleInstance::Role> later = QtConcurrent::run([path = running.socketPath(), urls] {
            SingleInstance launch(path);
            return launch.claim(urls, 3000);
        });
        QTRY_VERIFY(later.isFinished());
        QCOMPARE(later.result(), SingleInstance::Role::HandedOver);
        QCOMPARE(received.count(), 2);
        QCOMPARE(received[0][0].toUrl(), urls[0]);
        QCOMPARE(received[1][0].toUrl(), urls[1]);
    }

    void aLaterLaunchWithoutUrlsAsksToComeForward()
    {
        SingleInstance running(socketPath("b.socket"));
        running.claim({});
        QVERIFY(running.listen());
        QSignalSpy activation(&running, &SingleInstance::activationRequested);
        QSignalSpy received(&running, &SingleInstance::urlReceived);
        QFuture<bool> later = QtConcurrent::run(
            [path = running.socketPath()] { return SingleInstance::handOver(path, {}, 3000); });
        QTRY_VERIFY(later.isFinished());
        QVERIFY(later.result());
        QCOMPARE(activation.count(), 1);
        QCOMPARE(received.count(), 0);
    }

    void onlyAppUrlsWithinTheLimitsAreTaken()
    {
        SingleInstance running(socketPath("c.socket"));
        running.claim({});
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::urlReceived);
        QSignalSpy activation(&running, &SingleInstance::activationRequested);

        // Other schemes are dropped on the way in, not only by the sender.
        sendRaw(running.socketPath(),
            "tarnu-open 1\nhttps://evil.example/\nfile:///etc/passwd\ntarnu://inbox\n\n");
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received[0][0].toUrl(), QUrl(QStringLiteral("tarnu://inbox")));

        // A message past the size limit is cut off unread; so is one without the header.
        sendRaw(running.socketPath(), "tarnu-open 1\n" + QByteArray(SingleInstance::kMaxMessageBytes, 'a'));
        sendRaw(running.socketPath(), "GET / HTTP/1.1\ntarnu://spaces/x\n\n");
        test::runQueuedWork();
        QCOMPARE(received.count(), 1);
        QCOMPARE(activation.count(), 0);
    }

    void noRunningClientMeansRunningAlone()
    {
        QVERIFY(!SingleInstance::handOver(
            socketPath("nobody.socket"), {QUrl(QStringLiteral("tarnu://inbox"))}, 200));
    }

    void leftoversOfACrashedClientAreTakenOver()
    {
        // A socket file and a lock whose process is gone.
        const QString path = socketPath("d.socket");
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted(5000));
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished(5000));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\ntarnu\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();

        SingleInstance running(path);
        QCOMPARE(running.claim({}), SingleInstance::Role::Primary);
        QVERIFY(running.listen());
        QFuture<bool> later = QtConcurrent::run(
            [path] { return SingleInstance::handOver(path, {QUrl(QStringLiteral("tarnu://inbox"))}, 3000); });
        QSignalSpy received(&running, &SingleInstance::urlReceived);
        QTRY_VERIFY(later.isFinished());
        QVERIFY(later.result());
        QCOMPARE(received.count(), 1);
    }

    void aSecondClientProcessReachesTheRunningOne()
    {
        QVERIFY(QFileInfo::exists(executable()));
        QTemporaryDir runtime;
        QFile::setPermissions(
            runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess first;
        first.setProcessEnvironment(clientEnvironment(runtime.path()));
        first.start(executable(), {});
        QVERIFY(first.waitForStarted(5000));
        // Running once its socket is there.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(runtime.path()).entryList({QStringLiteral("*.socket")}, QDir::System).isEmpty(), 10000);

        QProcess second;
        second.setProcessEnvironment(clientEnvironment(runtime.path()));
        second.start(
            executable(), {QStringLiteral("tarnu://auth/callback?code=secret-code-1&state=state-1")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += first.readAllStandardError()).contains("received tarnu://auth/callback"), 5000);
        // The query, with the sign-in's code and state, is never written anywhere.
        QVERIFY(!log.contains("secret-code-1"));
        QVERIFY(!log.contains("state-1"));

        // A third launch without URLs brings the running client forward and exits as well.
        QProcess third;
        third.setProcessEnvironment(clientEnvironment(runtime.path()));
        third.start(executable(), {});
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += first.readAllStandardError()).contains("asked to come forward"), 5000);

        first.terminate();
        QVERIFY(first.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
