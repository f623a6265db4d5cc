// A private X display for suites whose windows meet a window manager: an Xvfb of the suite's own,
// with openbox on it when asked, so that nothing another suite left on the shared display (a
// stray window, a manager's leftover properties) stands in the way. The suite's binary runs
// itself again on it (`runSelf`), with a marker in its environment saying it is the child.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_openbox;
    QString m_name;
};

} // namespace tarnu::testing
