// The idea keys under a window manager: on an X display of the suite's own, with openbox running
// on its own default configuration, real key presses (sent through the X server, which the window
// manager sees first) reach the window's move-idea command; Ctrl+Alt+↑/↓, which openbox keeps
// for switching workspaces, would never have.
#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>

#include "Kit/KitFixture.h"
#include "Support/PrivateDisplay.h"
#include "Support/SessionRig.h"
#include "Tarnu/App/MenuCommands.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Updates/Updates.h"

using namespace tarnu;

namespace {

constexpr auto kOpenboxConfig = "/etc/xdg/openbox/rc.xml";
// Set in the child that runs the cases on the suite's own display.
constexpr const char *kChildVar = "TARNU_DESKTOPKEYS_CHILD";

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class DesktopKeysTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        qRegisterMetaType<SpaceCommand>();
    }

    void moveIdeaKeysReachTheWindow()
    {
        test::SessionRig session;
        Prefs prefs {QStringList {QStringLiteral("en-GB")}};
        prefs.setLocale(QStringLiteral("en"));
        Router router;
        SpaceCommands spaceCommands;
        Updater::Options options;
        options.settingsPath = m_dir.filePath(QStringLiteral("updates.ini"));
        options.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
        options.present = [](const UpdatePrompt &, std::function<void(UpdatePrompt::Choice)>) {};
        options.rolloutGroup = 0;
        Updates updates([] { return BundleInfo {}; }, options);
        MenuCommands commands({session.session.get(), &prefs, &router, &updates, &spaceCommands}, {});
        session.signIn();
        router.setSelection(Destination::space(QStringLiteral("s1")));
        router.setCurrent(Router::CurrentSpace {QStringLiteral("s1"), true});

        QWidget window;
        window.setWindowTitle(QStringLiteral("Tarnu"));
        new QVBoxLayout(&window);
        commands.attach(&window);
        window.resize(860, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
        const QString id = QString::number(window.winId());
        QVERIFY(
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}));
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QSignalSpy sent(&spaceCommands, &SpaceCommands::commands);
        const auto key = [](const char *keys) {
            return run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
        };
        // The keys the menu rows and hints show for Move down and Move up.
        QCOMPARE(commands.action(MenuCommand::moveDown)->shortcut(),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
        QVERIFY(key("ctrl+shift+Down"));
        QTRY_COMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).value<SpaceCommand>(), SpaceCommand::moveDown);
        QVERIFY(key("ctrl+shift+Up"));
        QTRY_COMPARE(sent.count(), 2);
        QCOMPARE(sent.at(1).at(0).value<SpaceCommand>(), SpaceCommand::moveUp);

        // What openbox keeps for itself never arrives: a window that took Ctrl+Alt+↓ would wait
        // for it in vain.
        QAction probe(&window);
        probe.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down));
        window.addAction(&probe);
        QSignalSpy probed(&probe, &QAction::triggered);
        QVERIFY(key("ctrl+alt+Down"));
        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QStringLiteral("0")}));
        // A key pressed after it does arrive: had the window been given Ctrl+Alt+↓, that would
        // have come first.
        QVERIFY(
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}));
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(key("ctrl+shift+Up"));
        QTRY_COMPARE(sent.count(), 3);
        QCOMPARE(probed.count(), 0);
    }
};

int main(int argc, char **argv)
{
    return testing::runOnOwnDisplay<DesktopKeysTest>(argc, argv, kChildVar,
        {"Xvfb", "openbox", "xdotool", "xprop"},
        [](testing::PrivateDisplay &display, const QString &self, const QStringList &arguments) {
            if (!QFile::exists(QString::fromLatin1(kOpenboxConfig))) {
                std::printf("SKIP: openbox's default configuration is missing\n");
                return 0;
            }
            if (!display.startOpenbox(
                    {QStringLiteral("--config-file"), QString::fromLatin1(kOpenboxConfig)})) {
                std::printf("FAIL: openbox did not start\n");
                return 1;
            }
            return display.runSelf(self, arguments, kChildVar, QStringLiteral("1"));
        });
}

#include "tst_desktopkeys.moc"
