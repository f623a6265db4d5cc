// The demo's build progress: the build's own output is kept whole in the log, and what the person
// waiting sees is the count of its steps, a line at every tenth when the output is not a terminal.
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
            input += QStringLiteral("[%1/40] Building CXX object Sources/File%1.cpp.o\n").arg(n).toUtf8();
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
        // One line at each tenth of the way: steps 1, 4, 8, … 40.
        QCOMPARE(shown.first(), QStringLiteral("build: step 1 of 40"));
        QCOMPARE(shown.last(), QStringLiteral("build: step 40 of 40"));
        QCOMPARE(shown.size(), 11);
        for (const QString &line : shown)
            QVERIFY2(line.startsWith(QStringLiteral("build: step ")), qPrintable(line));

        QFile kept(log);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), input);
    }
};

QTEST_GUILESS_MAIN(BuildProgressTest)
#include "tst_buildprogress.moc"
