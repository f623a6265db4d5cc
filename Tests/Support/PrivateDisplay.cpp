#include "Support/PrivateDisplay.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

namespace tarnu::testing {

namespace {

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
    // The server picks a free display number itself and writes it to the file.
    const QString numberFile = m_dir.filePath(QStringLiteral("display"));
    m_server.start(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
            QStringLiteral(
                "exec Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>\"$0\" 2>/dev/null"),
            numberFile});
    for (int i = 0; i < 100; ++i) {
        QFile f(numberFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray n = f.readAll().trimmed();
            if (!n.isEmpty()) {
                m_name = QStringLiteral(":") + QString::fromLatin1(n);
                return true;
            }
        }
        QThread::msleep(100);
    }
    return false;
}

bool PrivateDisplay::managerRunning() const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    p.waitForFinished(5000);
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
    m_openbox.start(QStringLiteral("openbox"), QStringList {QStringLiteral("--sm-disable")} + arguments);
    for (int i = 0; i < 100; ++i) {
        if (managerRunning())
            return true;
        QThread::msleep(100);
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
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(self, arguments);
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace tarnu::testing
