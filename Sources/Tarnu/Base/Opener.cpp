/*
 * Opens web and mail addresses either through a replaceable handler or by launching an outside
 * command, and reports when nothing took the address. Both openOwn overloads and openUserContent
 * go through hand; openUserContent first filters with isSafeUserContent. hand prefers the handler
 * from setHandler and otherwise calls launch. launch builds the command line with command, starts
 * a QProcess and treats a failed start, or a crashed or non-zero exit within kWatchMs, as not
 * opened. tell then runs the caller's notOpened, else the report from setReport; both the handler
 * and the report sit in function-local statics shared by every call.
 */
#include "Tarnu/Base/Opener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tarnu::Opener {

namespace {

// A function-local static, so it exists before anyone sets it; while it is empty, hand launches
// the desktop's browser.
Handler &handler()
{
    static Handler h;
    return h;
}

// Set by setReport and read only by tell; while empty, a failure without the caller's own
// notOpened goes unreported.
Report &report()
{
    static Report r;
    return r;
}

// The command that opens `url`: the first of $BROWSER's commands that exists (web addresses
// only), else xdg-open. Empty when there is none.
QStringList command(const QUrl &url)
{
    // The address goes to the command in its encoded form, so spaces and non-ASCII characters
    // arrive percent-encoded.
    const QString address = QString::fromUtf8(url.toEncoded());
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        // Empty pieces are dropped, so a $BROWSER of "a::b" tries a, then b; an unset variable
        // yields no browsers and falls through to xdg-open.
        const QStringList browsers = qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts);
        for (const QString &browser : browsers) {
            QStringList words = QProcess::splitCommand(browser);
            if (words.isEmpty())
                continue;
            // A first word containing a slash must be an executable file as written; a bare name
            // is looked up on PATH. A miss moves on to the next command.
            const QString program = words.first().contains(u'/')
                ? (QFileInfo(words.first()).isExecutable() ? words.first() : QString())
                : QStandardPaths::findExecutable(words.first());
            if (program.isEmpty())
                continue;
            QStringList line {program};
            bool placed = false;
            // Every %s in the remaining words becomes the address; with none, the address goes
            // last. For example "view -n %s" and "view -n" both give the found program, then -n,
            // then the address.
            for (qsizetype i = 1; i < words.size(); ++i) {
                QString word = words[i];
                if (word.contains(QLatin1String("%s"))) {
                    word.replace(QLatin1String("%s"), address);
                    placed = true;
                }
                line << word;
            }
            if (!placed)
                line << address;
            return line;
        }
    }
    // Mail and any other scheme come here directly, as do web addresses when no $BROWSER command
    // was found.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return {};
    return {xdgOpen, address};
}

void tell(const QUrl &url, const std::function<void()> &notOpened)
{
    // The caller's notOpened replaces the application's report rather than running beside it.
    if (notOpened)
        notOpened();
    else if (report())
        report()(url);
}

// Starts the browser and watches it for its first seconds. The launcher is left to run as long
// as it likes (a browser may stay in the foreground until it quits); its process object goes
// once it ends.
void launch(const QUrl &url, std::function<void()> notOpened)
{
    const QStringList line = command(url);
    if (line.isEmpty()) {
        // Told after the caller has finished what it was doing, as a browser's failure would be.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [url, notOpened] { tell(url, notOpened); }, Qt::QueuedConnection);
        return;
    }
    auto *process = new QProcess;
    process->setProgram(line.first());
    process->setArguments(line.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer since;
    since.start();
    // The timer is copied into the lambda, so each failure signal measures from the start; an
    // error after kWatchMs (10000 ms) is taken as a browser that did open the address.
    const auto failed = [url, notOpened, since] {
        if (since.elapsed() < kWatchMs)
            tell(url, notOpened);
    };
    // Only a failed start is handled here, since no finished signal follows it; a crash does emit
    // finished and is handled there, so the process is deleted exactly once.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        failed();
        process->deleteLater();
    });
    QObject::connect(
        process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
            // A crash or a non-zero exit code counts as not opened; either way the process object
            // is freed once it has ended.
            if (status != QProcess::NormalExit || code != 0)
                failed();
            process->deleteLater();
        });
    process->start();
}

void hand(const QUrl &url, std::function<void()> notOpened)
{
    // With a handler set nothing is launched and notOpened is dropped, so no failure is ever
    // reported in that mode.
    if (handler())
        handler()(url);
    else
        launch(url, std::move(notOpened));
}

} // namespace

void openOwn(const QUrl &url)
{
    hand(url, {});
}

void openOwn(const QUrl &url, std::function<void()> notOpened)
{
    hand(url, std::move(notOpened));
}

bool isSafeUserContent(const QUrl &url, Mail mail)
{
    // An invalid or relative address is refused before any scheme is looked at.
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    // A web address with an empty host is refused even when its scheme is http or https.
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    // mailto needs Mail::allowed and a non-empty path, which is where QUrl keeps the recipient of
    // an address such as "mailto:a@b".
    if (scheme == u"mailto")
        return mail == Mail::allowed && !url.path().isEmpty();
    return false;
}

bool openUserContent(const QUrl &url, Mail mail)
{
    if (!isSafeUserContent(url, mail))
        return false;
    // Handed on without notOpened, so a failure reaches the application's report.
    hand(url, {});
    return true;
}

void setReport(Report r)
{
    report() = std::move(r);
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace tarnu::Opener
