// The desktop keyring through QtKeychain: without a reachable keyring every operation says
// "unavailable" at once and nothing falls back to a file; with a private Secret Service (a
// gnome-keyring on a bus of its own, in a child process) the credential round-trips.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "Platform/Keychain.h"
#include "Support/TaskProbe.h"

using namespace tarnu;

namespace {

// Name of the environment variable that marks a process as the child started by
// aWorkingKeyringRoundTripsTheCredential. Each test checks it to choose between its parent branch
// and its child branch.
const char *const kChildVariable = "TARNU_KEYRING_CHILD";

// Runs a coroutine task to the end by spinning the event loop through qWaitFor for up to ten
// seconds, then returns the value the probe holds. A timeout calls qFatal, which stops the whole
// run instead of failing one test.
template<typename T> T finish(QCoro::Task<T> task)
{
    TaskProbe<T> probe(std::move(task));
    if (!QTest::qWaitFor([&] { return probe.isDone(); }, 10000))
        qFatal("a keyring operation did not finish");
    return *probe.value();
}

// True when QStandardPaths finds the named program on PATH. The round trip uses it to skip, rather
// than fail, when the tools it needs are absent.
bool onPath(const char *program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

} // namespace

class KeychainTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the parent, the session bus points at a socket that does not exist, so QtKeychain cannot
    // reach any real keyring. The child keeps the bus address that dbus-run-session gave it.
    void initTestCase()
    {
        // This process never reaches the keyring of whoever runs the tests.
        if (!qEnvironmentVariableIsSet(kChildVariable))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }

    void withoutAKeyringEverythingIsUnavailable()
    {
        // In the child a keyring is reachable, so this case only holds in the parent.
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("runs in the parent only");
        QTemporaryDir home;
        // A fresh empty HOME for each test, so the file check at the end sees only what this
        // Keychain could have written.
        qputenv("HOME", home.path().toUtf8());
        Keychain keychain(QStringLiteral("app.tarnu.test"), QStringLiteral("auth-client"));
        // The read is the first operation here, and the check after it shows that isAvailable
        // turns false from what that failed read learned.
        QCOMPARE(finish(keychain.read()).status, CredentialStore::Status::Unavailable);
        QVERIFY(!keychain.isAvailable());
        // Once the keyring is known to be missing, write and remove report Unavailable as well.
        QCOMPARE(finish(keychain.write("secret")), CredentialStore::Status::Unavailable);
        QCOMPARE(finish(keychain.remove()), CredentialStore::Status::Unavailable);
        // No plain-file fallback anywhere under the home folder.
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // Hidden and Subdirectories make the walk cover dot-folders too; hasNext being false means
        // the temporary home is still empty.
        QVERIFY(!files.hasNext());
    }

    // A write that fails is never taken for a stored credential, whichever operation meets the
    // missing keyring first.
    void aFailedFirstWriteIsReportedAndNotStored()
    {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("runs in the parent only");
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        Keychain keychain(QStringLiteral("app.tarnu.test"), QStringLiteral("auth-client"));
        // Here a write is the first operation to meet the missing keyring, and it must report
        // Unavailable, never Ok.
        QCOMPARE(finish(keychain.write("secret")), CredentialStore::Status::Unavailable);
        QVERIFY(!keychain.isAvailable());
        QCOMPARE(finish(keychain.write("secret")), CredentialStore::Status::Unavailable);
        // After the failed writes, the read must not find the secret: it reports Unavailable, not
        // Ok or NotFound.
        QCOMPARE(finish(keychain.read()).status, CredentialStore::Status::Unavailable);
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY(!files.hasNext());
    }

    void aWorkingKeyringRoundTripsTheCredential()
    {
        // Child branch: it runs under dbus-run-session with an unlocked gnome-keyring, so every
        // status comes from a working Secret Service.
        if (qEnvironmentVariableIsSet(kChildVariable)) {
            Keychain keychain(QStringLiteral("app.tarnu.test"), QStringLiteral("auth-client"));
            // An empty keyring gives NotFound, which is distinct from Unavailable.
            QCOMPARE(finish(keychain.read()).status, CredentialStore::Status::NotFound);
            QCOMPARE(finish(keychain.write(R"({"clientToken":"ct_1"})")), CredentialStore::Status::Ok);
            // Another run of the client finds it.
            Keychain later(QStringLiteral("app.tarnu.test"), QStringLiteral("auth-client"));
            // A separate Keychain object with the same service and key reads the entry, so the
            // secret really lives in the keyring and not in the first object.
            const CredentialStore::ReadResult read = finish(later.read());
            QCOMPARE(read.status, CredentialStore::Status::Ok);
            QCOMPARE(read.secret, QByteArray(R"({"clientToken":"ct_1"})"));
            // Another service's entry is not this one.
            Keychain other(QStringLiteral("app.tarnu.other"), QStringLiteral("auth-client"));
            // The same key under another service name is a separate entry.
            QCOMPARE(finish(other.read()).status, CredentialStore::Status::NotFound);
            QCOMPARE(finish(later.remove()), CredentialStore::Status::Ok);
            // After `later` removes the entry, the first object no longer finds it. Removing it a
            // second time still reports Ok, so removing a missing entry is not an error.
            QCOMPARE(finish(keychain.read()).status, CredentialStore::Status::NotFound);
            QCOMPARE(finish(keychain.remove()), CredentialStore::Status::Ok);
            QVERIFY(keychain.isAvailable());
            // Returns so that the child never goes on to start a child of its own.
            return;
        }
        if (!onPath("dbus-run-session") || !onPath("gnome-keyring-daemon"))
            QSKIP("needs dbus-run-session and gnome-keyring-daemon");

        // The child gets a bus, an unlocked keyring and a home of its own.
        QTemporaryDir home;
        // XDG runtime folders are expected to be private to their owner, so this one is created
        // with owner-only permissions.
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Drops the bad bus address that the parent's initTestCase set, so the child does not
        // inherit it.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        // Merged channels let the single readAll below hold both the test log and any error
        // output.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // dbus-run-session starts a private bus and runs sh inside it. sh pipes a password into
        // gnome-keyring-daemon --unlock, which creates and unlocks a login keyring with only the
        // secrets component. It then execs "$0", the test binary passed as the argument after the
        // script, and runs only this test function.
        child.start(QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null "
                               "&& exec \"$0\" aWorkingKeyringRoundTripsTheCredential"),
                QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        // The child's output is printed only when it failed, to show why.
        if (child.exitCode() != 0)
            qWarning().noquote() << output;
        QCOMPARE(child.exitCode(), 0);
        // Exit code 0 alone would also allow a skipped run. The check requires QtTest's report of
        // a pass: three for initTestCase, this function and cleanupTestCase, or the PASS line
        // itself.
        QVERIFY(output.contains("Totals: 3 passed") || output.contains("PASS   : KeychainTest::aWorking"));
    }
};

// QTEST_GUILESS_MAIN uses QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_keychain.moc"
