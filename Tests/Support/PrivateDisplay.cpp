/*
 * Runs a private Xvfb display, can run an openbox window manager on it, and launches child
 * processes pointed at that display. start must succeed first, because it sets the display name
 * that the other methods put in DISPLAY. The destructor stops openbox before the server.
 */
#include "Support/PrivateDisplay.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace tarnu::testing {

namespace {

// Asks the process to end and waits up to three seconds, then kills it and waits again; a process
// that is not running is left alone.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished();
}

} // namespace

PrivateDisplay::~PrivateDisplay()
{
    stop(m_openbox);
    stop(m_server);
}

bool PrivateDisplay::start()
{
    // The server picks a free display number itself and writes it, with a newline, to the
    // descriptor it is given: here its output, read as it comes.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QDeadlineTimer deadline(kStartMs);
    QByteArray said;
    // Reads until a whole line is in. Each wait gets only what remains of kStartMs, so slow output
    // cannot stretch the total.
    while (!said.contains('\n')) {
        if (!m_server.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        said += m_server.readAllStandardOutput();
    }
    // For example, output "99" followed by a newline gives the name ":99"; an empty first line
    // counts as failure.
    const QByteArray n = said.left(said.indexOf('\n')).trimmed();
    if (n.isEmpty())
        return false;
    m_name = QStringLiteral(":") + QString::fromLatin1(n);
    return true;
}

bool PrivateDisplay::managerRunning() const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    p.waitForFinished(5000);
    // A running window manager sets this property on the root window, and xprop then prints a
    // window id. No output counts as not running.
    return p.readAllStandardOutput().contains("window id");
}

bool PrivateDisplay::startOpenbox(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    env.remove(QStringLiteral("SESSION_MANAGER"));
    m_openbox.setProcessEnvironment(env);
    m_openbox.setStandardOutputFile(QProcess::nullDevice());
    m_openbox.setStandardErrorFile(QProcess::nullDevice());
    // Asked again until it has announced itself (the display tells no one when that happens). On
    // a starved machine it may take long or quit before it does: then it is started once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_openbox.start(QStringLiteral("openbox"), QStringList {QStringLiteral("--sm-disable")} + arguments);
        QTest::qWaitFor([this] { return m_openbox.state() == QProcess::NotRunning || managerRunning(); },
            kManagerStartMs);
        // Checked again because the wait returns on either condition, or on timeout, without
        // saying which held.
        if (m_openbox.state() != QProcess::NotRunning && managerRunning())
            return true;
        stop(m_openbox);
    }
    return false;
}

void PrivateDisplay::stopOpenbox()
{
    stop(m_openbox);
}

int PrivateDisplay::runSelf(const QString &self, const QStringList &arguments, const char *marker,
    const QString &value, int timeoutMs) const
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(marker), value);
    child.setProcessEnvironment(env);
    // The child's output goes straight to this process's own output and error.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(self, arguments);
    // A child that overruns timeoutMs is killed and reported as exit code 1, as is one that
    // crashed.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace tarnu::testing
