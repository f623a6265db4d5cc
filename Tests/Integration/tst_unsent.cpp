// What the user typed or sent is never lost by leaving: a write still on its way when the user
// signs out fails visibly and its text is back in its box when the same user signs in again (never
// for another user); what the open boxes hold unsent when the service ends the sign-in waits for
// the user's return; and quitting waits for writes on their way, or says what has not been sent.
#include <QSignalSpy>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/AddBlockSheetProbe.h"
#include "Support/LiveSignIn.h"
#include "Support/NewSpaceSheetProbe.h"
#include "Support/TestObjects.h"
#include "Tarnu/AddBlock/AddBlockSheet.h"
#include "Tarnu/App/TarnuApp.h"
#include "Tarnu/App/UnsentPrompt.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Updates/Updates.h"

#include <QTemporaryDir>

using namespace tarnu;
using namespace tarnu::testing;
using namespace std::chrono_literals;

namespace {

constexpr auto kIdea = "id_roadmap_offline";
// A member of the idea's space who is not the demo user.
constexpr auto kOtherUser = "user_omar";

enum class Box { comment, poll };

} // namespace

Q_DECLARE_METATYPE(Box)

class UnsentTest : public QObject {
    Q_OBJECT
    TestObjects own;

    DevServerProcess m_server;
    std::unique_ptr<LiveSignIn> m_run;
    Toasts m_toasts;
    Router m_router;

    Objects objects()
    {
        return own.objects({.session = m_run->session.get(),
            .router = &m_router,
            .prefs = Prefs::shared(),
            .toasts = &m_toasts,
            .clock = m_run->clock,
            .backend = &m_run->backend});
    }

    // The boxes go with the main window's content when the sign-in screen replaces it.
    template<typename T> void goesWithTheMainLayout(std::unique_ptr<T> &box)
    {
        QObject::connect(m_run->session.get(), &Session::phaseChanged, box.get(), [&box, this] {
            if (m_run->session->phase() == Session::Phase::signedOut)
                box.reset();
        });
    }

    std::unique_ptr<CommentComposer> composer()
    {
        auto box = std::make_unique<CommentComposer>(QString::fromLatin1(kIdea), objects());
        box->resize(600, 200);
        box->show();
        return box;
    }

    std::unique_ptr<AddBlockSheet> pollSheet()
    {
        m_router.setModal(Modal::addBlock(NewBlockKind::poll, QString::fromLatin1(kIdea)));
        auto sheet
            = std::make_unique<AddBlockSheet>(NewBlockKind::poll, QString::fromLatin1(kIdea), objects());
        sheet->show();
        return sheet;
    }

    std::unique_ptr<NewSpaceSheet> newSpaceSheet()
    {
        m_router.setModal(Modal::newSpace());
        auto sheet = std::make_unique<NewSpaceSheet>(objects());
        sheet->show();
        return sheet;
    }

    static void type(QWidget *editor, const QString &text)
    {
        QTest::mouseClick(editor, Qt::LeftButton);
        QTest::keyClicks(editor, text);
    }

    // The connection goes with what the stalled server held: the server never runs it.
    bool dropConnections() { return m_server.post(QStringLiteral("/_test/drop"), {}).value("ok").toBool(); }

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        QVERIFY(m_server.start());
    }
    void init() { m_run = std::make_unique<LiveSignIn>(m_server); }
    void cleanup()
    {
        m_router.setModal(std::nullopt);
        m_run.reset();
    }

    void aWriteOnItsWayAtSignOutFailsAndComesBackToItsUser_data()
    {
        QTest::addColumn<Box>("box");
        QTest::addColumn<QString>("nextUser");
        QTest::newRow("comment, the same user") << Box::comment << QString();
        QTest::newRow("comment, another user") << Box::comment << QString::fromLatin1(kOtherUser);
        QTest::newRow("poll sheet, the same user") << Box::poll << QString();
        QTest::newRow("poll sheet, another user") << Box::poll << QString::fromLatin1(kOtherUser);
    }
    void aWriteOnItsWayAtSignOutFailsAndComesBackToItsUser()
    {
        QFETCH(Box, box);
        QFETCH(QString, nextUser);
        QVERIFY(m_run->launch());
        const QString typed = QStringLiteral("Sent while signing out ")
            + QString::number(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(m_run->stall(true));

        std::unique_ptr<CommentComposer> comment;
        std::unique_ptr<AddBlockSheet> poll;
        QString failure;
        if (box == Box::comment) {
            comment = composer();
            goesWithTheMainLayout(comment);
            type(comment->editor(), typed);
            QTest::keyClick(comment->editor(), Qt::Key_Return);
            QCOMPARE(comment->text(), QString());
            failure = Prefs::shared()->copy()[u"mac.failed"];
        } else {
            poll = pollSheet();
            goesWithTheMainLayout(poll);
            type(AddBlockSheetProbe::titleField(poll.get())->editor(), typed);
            AddBlockSheetProbe::rowFields(poll.get()).at(0)->setText(QStringLiteral("Yes"));
            AddBlockSheetProbe::rowFields(poll.get()).at(1)->setText(QStringLiteral("No"));
            QTest::mouseClick(AddBlockSheetProbe::addButton(poll.get()), Qt::LeftButton);
            QVERIFY(poll->busy());
            failure = Prefs::shared()->copy()[u"ui.inserter.addFailed"];
        }
        QCOMPARE(m_run->backend.unansweredCount(), 1);

        QVERIFY(m_run->signOut());
        QVERIFY(!comment && !poll);
        // The write failed where the user can see it, and nothing sends it again.
        QTRY_VERIFY_WITH_TIMEOUT(m_toasts.current(), 10000);
        QCOMPARE(m_toasts.current()->message, failure);
        QVERIFY(dropConnections());

        QVERIFY(m_run->signIn(nextUser));
        const QString expected = nextUser.isEmpty() ? typed : QString();
        if (box == Box::comment) {
            comment = composer();
            QCOMPARE(comment->text(), expected);
        } else {
            poll = pollSheet();
            QCOMPARE(AddBlockSheetProbe::titleField(poll.get())->text(), expected);
            QCOMPARE(AddBlockSheetProbe::rowFields(poll.get()).at(0)->text(),
                nextUser.isEmpty() ? QStringLiteral("Yes") : QString());
        }
        // Taken once: a second box starts empty.
        QCOMPARE(m_run->session->drafts()->take(box == Box::comment
                         ? Drafts::commentKey(QString::fromLatin1(kIdea))
                         : Drafts::sheetKey(QStringLiteral("poll:") + QString::fromLatin1(kIdea))),
            std::nullopt);
        QCOMPARE(m_run->blocksWith(QString::fromLatin1(kIdea), typed), 0);
    }

    void unsentTextWaitsThroughAnEndedSignIn_data()
    {
        QTest::addColumn<QString>("nextUser");
        QTest::newRow("the same user") << QString();
        QTest::newRow("another user") << QString::fromLatin1(kOtherUser);
    }
    void unsentTextWaitsThroughAnEndedSignIn()
    {
        QFETCH(QString, nextUser);
        QVERIFY(m_run->launch());
        // A comment half typed, with its kind chosen, and a sheet of each kind half filled; none
        // is sent.
        auto comment = composer();
        goesWithTheMainLayout(comment);
        type(comment->editor(), QStringLiteral("Half a thought"));
        comment->setKind(QStringLiteral("question"));
        auto poll = pollSheet();
        goesWithTheMainLayout(poll);
        type(AddBlockSheetProbe::titleField(poll.get())->editor(), QStringLiteral("Which beta group?"));
        poll->addRow();
        AddBlockSheetProbe::rowFields(poll.get()).at(2)->setText(QStringLiteral("Support"));
        auto space = newSpaceSheet();
        goesWithTheMainLayout(space);
        type(NewSpaceSheetProbe::topicField(space.get())->editor(), QStringLiteral("Offsite"));
        space->choose(NewSpaceSheetProbe::templateRows(space.get()).size() > 1
                ? NewSpaceSheet::templates(Prefs::shared()->copy()).at(1).id
                : QStringLiteral("blank"));
        const QString chosen = space->chosenTemplate();

        QVERIFY(m_run->endSignIn());
        QVERIFY(!comment && !poll && !space);
        QCOMPARE(m_run->session->signInError(), std::optional<QString>(QStringLiteral("ended")));

        QVERIFY(m_run->signIn(nextUser));
        comment = composer();
        poll = pollSheet();
        space = newSpaceSheet();
        if (!nextUser.isEmpty()) {
            // Another user starts with empty boxes.
            QCOMPARE(comment->text(), QString());
            QCOMPARE(AddBlockSheetProbe::titleField(poll.get())->text(), QString());
            QCOMPARE(space->topic(), QString());
            return;
        }
        QCOMPARE(comment->text(), QStringLiteral("Half a thought"));
        QCOMPARE(comment->kind(), QStringLiteral("question"));
        QCOMPARE(AddBlockSheetProbe::titleField(poll.get())->text(), QStringLiteral("Which beta group?"));
        QCOMPARE(AddBlockSheetProbe::rowFields(poll.get()).size(), 3);
        QCOMPARE(AddBlockSheetProbe::rowFields(poll.get()).at(2)->text(), QStringLiteral("Support"));
        QCOMPARE(space->topic(), QStringLiteral("Offsite"));
        QCOMPARE(space->chosenTemplate(), chosen);
        // Nothing of it reached the server.
        QCOMPARE(m_run->blocksWith(QString::fromLatin1(kIdea), QStringLiteral("Which beta group?")), 0);
    }

    void quittingWaitsForWritesOnTheirWay_data()
    {
        // What the user does while the server holds the comment: nothing (the server answers
        // within the short wait), wait when asked (then it answers), or quit anyway.
        QTest::addColumn<QString>("then");
        QTest::newRow("answered soon") << "answered soon";
        QTest::newRow("asked, waits") << "wait";
        QTest::newRow("asked, quits anyway") << "quit anyway";
        // Without a tray, closing the last window quits the same way.
        QTest::newRow("last window closed") << "window closed";
    }
    void quittingWaitsForWritesOnTheirWay()
    {
        QFETCH(QString, then);
        QVERIFY(m_run->launch());
        QTemporaryDir dir;
        Updater::Options updaterOptions;
        updaterOptions.settingsPath = dir.filePath(QStringLiteral("updates.ini"));
        updaterOptions.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
        Updates updates([] { return BundleInfo {}; }, updaterOptions);
        auto appClock = std::make_shared<SteppedClock>();
        int exits = 0;
        TarnuApp::Options options;
        options.makeMainWindow = [](const Objects &) { return new QWidget; };
        options.tray = false;
        options.session = m_run->session.get();
        options.prefs = Prefs::shared();
        options.router = &m_router;
        options.updates = &updates;
        options.backend = &m_run->backend;
        options.clock = appClock;
        options.exit = [&exits] { ++exits; };
        TarnuApp app(options);

        const QString typed = QStringLiteral("Posted just before quitting ")
            + QString::number(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(m_run->stall(true));
        auto comment = composer();
        type(comment->editor(), typed);
        QTest::keyClick(comment->editor(), Qt::Key_Return);
        QCOMPARE(m_run->backend.unansweredCount(), 1);

        if (then == u"window closed")
            emit qApp->lastWindowClosed(); // what closing the window tells inside the event loop
        else
            app.quit();
        QVERIFY(app.quitting());
        appClock->advance(TarnuApp::kQuitGrace - TarnuApp::kQuitPoll);
        QCOMPARE(exits, 0);
        QVERIFY(!app.unsentPrompt());
        if (then == u"answered soon" || then == u"window closed") {
            QVERIFY(m_run->stall(false));
            QTRY_COMPARE_WITH_TIMEOUT(m_run->backend.unansweredCount(), 0, 10000);
            appClock->advance(TarnuApp::kQuitPoll);
            QCOMPARE(exits, 1);
            QVERIFY(!app.unsentPrompt());
            QCOMPARE(m_run->blocksWith(QString::fromLatin1(kIdea), typed), 1);
            return;
        }

        // Still unanswered after the short wait: the user is told what has not been sent.
        appClock->advance(TarnuApp::kQuitPoll);
        QVERIFY(app.unsentPrompt());
        QCOMPARE(exits, 0);
        UnsentPrompt *prompt = app.unsentPrompt();
        QVERIFY(prompt->isVisible());
        QVERIFY(prompt->textView()->text().contains(typed));
        QVERIFY(prompt->textView()->text().contains(Prefs::shared()->copy().count(u"mac.unsent.text", 1)));
        QTRY_COMPARE(QApplication::focusWidget(), prompt->waitButton());

        if (then == u"quit anyway") {
            QTest::keyClick(prompt->waitButton(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), prompt->quitButton());
            QTest::keyClick(prompt->quitButton(), Qt::Key_Space);
            QCOMPARE(exits, 1);
            QTRY_VERIFY(!app.unsentPrompt());
            QVERIFY(!app.quitting());
            appClock->advance(TarnuApp::kQuitPoll);
            QCOMPARE(exits, 1);
            return;
        }
        // Return waits; the application ends once the server has answered, and the comment is
        // on the server once.
        QTest::keyClick(prompt->waitButton(), Qt::Key_Return);
        QTRY_VERIFY(!app.unsentPrompt());
        appClock->advance(10s);
        QCOMPARE(exits, 0);
        QVERIFY(m_run->stall(false));
        QTRY_COMPARE_WITH_TIMEOUT(m_run->backend.unansweredCount(), 0, 10000);
        appClock->advance(TarnuApp::kQuitPoll);
        QCOMPARE(exits, 1);
        QCOMPARE(m_run->blocksWith(QString::fromLatin1(kIdea), typed), 1);
    }
};

QTEST_MAIN(UnsentTest)
#include "tst_unsent.moc"
