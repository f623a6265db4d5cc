// "Check for updates" against the development server's feed, over loopback, as in the demo: the
// check finds the newer demo version and offers it, and the command is usable again afterwards.
#include <QTemporaryDir>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Tarnu/App/MenuModel.h"
#include "Tarnu/Updates/Updates.h"
#include "TarnuBuildConfig.h"

using namespace tarnu;
using namespace tarnu::testing;

class CheckForUpdatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkFindsTheDemoVersion()
    {
        DevServerProcess server;
        // The server's feed advertises version 0.9.0, the number the offered prompt must mention
        // further down.
        QVERIFY(server.start({QStringLiteral("--feed-version"), QStringLiteral("0.9.0")}));
        QTemporaryDir dir;
        QList<UpdatePrompt> prompts;
        Updater::Options options;
        // Update settings go to a file in a temporary directory, which is removed with dir when
        // the test ends.
        options.settingsPath = dir.filePath(QStringLiteral("updates.ini"));
        options.present
            = [&prompts](const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done) {
                  prompts << prompt;
                  // Dismissing at once closes the prompt, so the check can finish and canCheck can
                  // become true again at the end.
                  done(UpdatePrompt::Choice::dismiss);
              };
        options.language = [] { return QStringLiteral("en"); };
        const QString feed = server.httpBase() + QStringLiteral("/appcast.xml");
        // The bundle info is the build's own, with only its feed URL pointed at the loopback
        // server.
        Updates updates(
            [feed] {
                BundleInfo info = BundleInfo::fromBuild();
                info.feedUrl = feed;
                return info;
            },
            options);
        QVERIFY(updates.canCheck());
        MenuInputs inputs;
        inputs.canCheck = updates.canCheck();
        QVERIFY(menuEntry(MenuCommand::checkForUpdates, inputs, Copy()).enabled);

        updates.checkNow();
        // A check in progress makes canCheck false.
        QVERIFY(!updates.canCheck());
        // Waits up to ten seconds for the prompt.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.size(), 1, 10000);
        // A non-empty download label means an update is offered; on failure, the prompt's title
        // and text are printed.
        QVERIFY2(!prompts[0].downloadLabel.isEmpty(),
            qPrintable(QString(prompts[0].title + QStringLiteral(" / ") + prompts[0].text)));
        QVERIFY(prompts[0].text.contains(QStringLiteral("0.9.0"))
            || prompts[0].title.contains(QStringLiteral("0.9.0")));
        QTRY_VERIFY(updates.canCheck());
    }
};

QTEST_MAIN(CheckForUpdatesTest)
#include "tst_checkforupdates.moc"
