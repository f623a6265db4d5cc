// A private X display for suites whose windows meet a window manager: an Xvfb of the suite's own,
// with openbox on it when asked, so that nothing another suite left on the shared display (a
// stray window, a manager's leftover properties) stands in the way. The suite's binary runs
// itself again on it (`runSelf`), with a marker in its environment saying it is the child.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <initializer_list>

namespace tarnu::testing {

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // Starts the display; false when Xvfb did not come up.
    bool start();
    // The display's name (":N"); empty before `start`.
    const QString &name() const { return m_name; }

    // Starts openbox on the display (its session management off) and waits until it has announced
    // itself; false when it did not.
    bool startOpenbox(const QStringList &arguments = {});
    void stopOpenbox();

    // Runs `self` with `arguments` on the display, with `marker` set to `value`; its output goes
    // to this process's. Its exit code, or 1 when it crashed or outlived `timeoutMs`.
    int runSelf(const QString &self, const QStringList &arguments, const char *marker, const QString &value,
        int timeoutMs = 240000) const;

    // Whether a window manager has announced itself on the display.
    bool managerRunning() const;

private:
    // How long the display or its window manager may take to come up.
    static constexpr int kStartMs = 10000;
    // How long the window manager may take to announce itself, each time it is started.
    static constexpr int kManagerStartMs = 30000;

    QProcess m_server;
    QProcess m_openbox;
    QString m_name;
};

// The main of a suite that runs on a display of its own. In the child (`marker` set) it runs the
// cases of `Suite`; in the first run it skips when one of `tools` is missing, starts the display
// and hands it to `drive`, which runs the child (`PrivateDisplay::runSelf`) once or more.
template<typename Suite>
int runOnOwnDisplay(int argc, char **argv, const char *marker, std::initializer_list<const char *> tools,
    const std::function<int(PrivateDisplay &, const QString &self, const QStringList &arguments)> &drive)
{
    if (qEnvironmentVariableIsSet(marker)) {
        QApplication app(argc, argv);
        Suite suite;
        return QTest::qExec(&suite, argc, argv);
    }
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const QString self = arguments.takeFirst();
    for (const char *tool : tools) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("SKIP: %s is not installed (scripts/setup installs it)\n", tool);
            return 0;
        }
    }
    PrivateDisplay display;
    if (!display.start()) {
        std::printf("FAIL: Xvfb did not start\n");
        return 1;
    }
    return drive(display, self, arguments);
}

} // namespace tarnu::testing
