// The demo's build progress: the build's own output is kept whole in the log, and what the person
// waiting sees is the count of its steps, the time so far and what is being built: a line at every
// tenth when the output is not a terminal, and one more after a quiet while.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "Support/Paths.h"

class BuildProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheStepsAndKeepsTheLog()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("build.log"));
        QByteArray input;
        input += "-- configuring\n";
        for (int n = 1; n <= 40; ++n) {
            input += QStringLiteral(
                "[%1/40] Building CXX object Sources/Tarnu/CMakeFiles/Tarnu.dir/Shell/File%1.cpp.o\n")
                         .arg(n)
                         .toUtf8();
            if (n == 7)
                input += "warning: something the log keeps\n";
        }
        QProcess p;
        p.start(QStringLiteral("bash"),
            {tarnu::testing::sourceDir() + QStringLiteral("/scripts/build-progress"), log});
        QVERIFY(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);

        const QStringList shown
            = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // One line at each tenth of the way: steps 1, 4, 8, … 40, each with the time so far and
        // the file being built, short.
        QCOMPARE(shown.size(), 11);
        QVERIFY2(
            shown.first().startsWith(QStringLiteral("build: step 1 of 40, ")), qPrintable(shown.first()));
        QVERIFY2(shown.first().endsWith(QStringLiteral("s: Shell/File1.cpp")), qPrintable(shown.first()));
        QVERIFY2(shown.last().startsWith(QStringLiteral("build: step 40 of 40, ")), qPrintable(shown.last()));
        for (const QString &line : shown)
            QVERIFY2(line.startsWith(QStringLiteral("build: step ")), qPrintable(line));

        QFile kept(log);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), input);
    }

    // A step that takes long (a big file, the link) still shows the build at work: after a quiet
    // while a line with the time so far, naming what is being built.
    void aLongStepShowsTheTimePassing()
    {
        QTemporaryDir dir;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNU_PROGRESS_QUIET"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"),
            {tarnu::testing::sourceDir() + QStringLiteral("/scripts/build-progress"),
                dir.filePath(QStringLiteral("build.log"))});
        QVERIFY(p.waitForStarted());
        p.write("[1/2] Linking CXX shared library lib/libTarnu.so\n");
        QByteArray out;
        // The step's own line, then another while it goes on.
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).count('\n') >= 2, 10000);
        p.write("[2/2] Linking CXX executable bin/tarnu\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(10000));
        out += p.readAllStandardOutput();
        const QStringList shown = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(shown.size() >= 3, out.constData());
        QVERIFY2(shown[0].endsWith(QStringLiteral(": lib/libTarnu.so")), qPrintable(shown[0]));
        QVERIFY2(shown[1].startsWith(QStringLiteral("build: step 1 of 2, ")), qPrintable(shown[1]));
        QVERIFY2(shown[1].endsWith(QStringLiteral(": lib/libTarnu.so")), qPrintable(shown[1]));
        QVERIFY2(shown[1] != shown[0], "the time so far moved on");
        QVERIFY2(shown.last().endsWith(QStringLiteral(": bin/tarnu")), qPrintable(shown.last()));
    }
};

QTEST_GUILESS_MAIN(BuildProgressTest)
#include "tst_buildprogress.moc"
