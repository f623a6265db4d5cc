// The small channels beside the router: the commands for the open space, where a URL of the
// application's scheme goes, and fronting the main window.
#include <QApplication>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QWidget>
#include <QtTest>

#include "Support/SessionRig.h"
#include "Tarnu/App/AppUrls.h"
#include "Tarnu/Commands/MainWindowFront.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/Session.h"

using namespace tarnu;

// Checks three small application channels through Qt Test slots run by QTEST_MAIN. The space
// command sender must deliver each command synchronously, and only to receivers connected when it
// is sent. openAppUrl must hand sign-in callbacks to the session and other URLs of the scheme to
// the router. bringMainWindowForward must activate the window picked either by object name or by
// title. Each slot builds its own objects on the stack, so no state carries from one slot to the
// next. The window slots need a desktop where windows can be shown and activated.
class AppChannelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandsReachOnlyPresentReceiversInOrder()
    {
        SpaceCommands commands;
        commands.send(SpaceCommand::newIdea); // nobody listening: lost, never replayed
        QList<SpaceCommand> received;
        QObject receiver;
        // The receiver object is the connection's context, so the lambda is disconnected when
        // receiver is destroyed. receiver is declared after received, so it is destroyed before
        // the list the lambda writes to.
        connect(&commands, &SpaceCommands::commands, &receiver, [&](SpaceCommand c) { received.append(c); });
        commands.send(SpaceCommand::nextIdea);
        QCOMPARE(received, QList<SpaceCommand> {SpaceCommand::nextIdea}); // synchronous
        commands.send(SpaceCommand::moveUp);
        commands.send(SpaceCommand::deleteIdea);
        // All three commands arrive in the order sent, and newIdea, sent before anyone listened,
        // never shows up.
        QCOMPARE(received,
            (QList<SpaceCommand> {SpaceCommand::nextIdea, SpaceCommand::moveUp, SpaceCommand::deleteIdea}));
    }

    // A sign-in callback reaches the session and never moves the router; anything else navigates.
    void urlsGoWhereTheyBelong()
    {
        test::SessionRig rig;
        Router router;
        router.setPane(Pane::content);
        // The spies are attached after setPane, so they count only changes made by the URL calls
        // below.
        QSignalSpy selection(&router, &Router::selectionChanged);
        QSignalSpy modal(&router, &Router::modalChanged);
        // signIn records one opened authorization URL; its state query item is the value a
        // callback must carry to be accepted.
        rig.session->signIn(std::nullopt);
        QCOMPARE(rig.opened.size(), 1);
        const QString state = QUrlQuery(rig.opened.first()).queryItemValue(QStringLiteral("state"));
        QVERIFY(!state.isEmpty());
        // Another sign-in's callback is dropped by the session; the router never sees either.
        openAppUrl(QUrl("tarnu://auth/callback?code=x&state=not-ours"), &router, rig.session.get());
        QCOMPARE(rig.broughtToFront, 0);
        const QUrl ours(QStringLiteral("tarnu://auth/callback?code=x&state=") + state);
        // Without a session, even a callback carrying the right state brings nothing forward.
        openAppUrl(ours, &router, nullptr);
        QCOMPARE(rig.broughtToFront, 0);
        openAppUrl(ours, &router, rig.session.get());
        QCOMPARE(rig.broughtToFront, 1); // accepted: the exchange begins with the window in front
        // Neither the dropped nor the accepted callback emitted a selection or modal change on the
        // router.
        QCOMPARE(selection.count() + modal.count(), 0);

        // This is not a callback: a URL with an empty host and path /inbox selects the inbox
        // destination, with a session or without.
        openAppUrl(QUrl("tarnu:///inbox"), &router, rig.session.get());
        QCOMPARE(router.selection(), Destination::inbox());
        // Host spaces with renew=1 opens the new-space modal, and needs no session to do it.
        openAppUrl(QUrl("tarnu://spaces/a?renew=1"), &router, nullptr);
        QCOMPARE(router.modal(), Modal::newSpace());
        openAppUrl(QUrl(), &router, rig.session.get()); // invalid: nothing
        QCOMPARE(router.selection(), Destination::today());
    }

    void bringsTheMainWindowForward_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // This row gives the main window a matching object name but an unrelated title.
        QTest::newRow("by object name") << "main"
                                        << "Something";
        // This row gives an empty object name, so only the title can identify the main window.
        QTest::newRow("by title") << ""
                                  << "Tarnu";
    }
    void bringsTheMainWindowForward()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QWidget settings;
        settings.setWindowTitle("Settings");
        settings.resize(200, 100);
        settings.show();
        QWidget main;
        main.setObjectName(name);
        main.setWindowTitle(title);
        main.resize(200, 100);
        main.show();
        // Settings is activated last, so the call under test has to change the active window.
        // QTRY_COMPARE waits because activation arrives through the event loop.
        settings.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &settings);

        bringMainWindowForward();
        QTRY_COMPARE(QApplication::activeWindow(), &main);
    }

    void withTheMainWindowClosedNothingComesForward()
    {
        QWidget settings;
        settings.setWindowTitle("Settings");
        settings.show();
        QWidget main;
        main.setObjectName("main");
        main.show();
        // close only hides main here, since the widget lives on the stack; the call below must not
        // show it again.
        main.close();
        settings.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &settings);
        bringMainWindowForward();
        // processEvents runs any queued show or activation before the checks, so a late activation
        // would be caught.
        QCoreApplication::processEvents();
        QVERIFY(!main.isVisible());
        QCOMPARE(QApplication::activeWindow(), &settings);
    }
};

QTEST_MAIN(AppChannelsTest)
#include "tst_appchannels.moc"
