// Block cards against tarnu-devserver: agreeing, answering, deleting with undo and reporting each
// reach the server, and the cards change only when the live column brings the server's answer; a
// comment or reply the server refuses comes back to its box.
#include <QtTest>

#include <QVBoxLayout>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/LiveColumn.h"
#include "Support/LiveRigs.h"
#include "Support/ScreenReader.h"
#include "Support/TaskProbe.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Space/CommentComposer.h"
#include "TarnuCore/Records/Block.h"

#include "Kit/KitFixture.h"

using namespace tarnu;
using namespace tarnu::testing;

namespace {

// The seeded idea whose blocks the shared column watches; the comment composer posts to it too.
constexpr auto kIdea = "id_roadmap_offline";

} // namespace

// One server, one signed-in session and one live column serve every case in order; each case
// leaves the server as it found it where it can (agreeing is withdrawn, the deleted comment is
// brought back).
class BlocksLiveTest : public QObject {
    Q_OBJECT
    TestObjects own;

    Backend m_backend;
    DevServerProcess m_server;
    // Created in initTestCase and reset in cleanupTestCase in reverse order of use: the column
    // reads the Live, which uses the backend the session signed in.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Live> m_blocks;
    std::unique_ptr<LiveColumn> m_column;

    // Every widget the cases build gets the session, the shared prefs and toasts, and this
    // backend; anything else comes from the TestObjects member.
    Objects objects()
    {
        return own.objects({.session = m_session.get(),
            .prefs = Prefs::shared(),
            .toasts = Toasts::shared(),
            .backend = &m_backend});
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        QVERIFY(m_server.start());
        // Signs in against the dev server through m_backend; a null session means sign-in failed,
        // and no case can run.
        m_session = signedInSession(m_server, m_backend);
        QVERIFY(m_session);

        m_blocks = std::make_unique<Live>(&m_backend);
        m_column = std::make_unique<LiveColumn>(
            m_blocks.get(), BlockRights {.canEdit = false, .canComment = true}, objects());
        m_blocks->watch(QStringLiteral("blocks:getByIdea"), Args {{"ideaId", kIdea}});
        // The seeded concern card showing means the watch's first answer has been rendered.
        QTRY_VERIFY_WITH_TIMEOUT(m_column->card(QStringLiteral("bk_offline_concern")), 10000);
    }

    void cleanupTestCase()
    {
        // Torn down before the Live it reads, and the Live before the session and backend it uses.
        m_column.reset();
        m_blocks.reset();
        m_session.reset();
        m_backend.setClient(nullptr);
    }

    void agreeingShowsOnceTheServerHasIt()
    {
        BlockCard *card = m_column->card(QStringLiteral("bk_offline_concern"));
        auto *body = qobject_cast<CommentBody *>(card->body());
        QVERIFY(body);
        QVERIFY(!body->agreed());
        // The column's update counter lets the case prove the change came through a live update
        // and not a local edit.
        const int before = m_column->updates;
        body->agreeButton()->click();
        QVERIFY(!body->agreed()); // nothing before the server's answer
        QTRY_VERIFY_WITH_TIMEOUT(body->agreed(), 10000);
        QVERIFY(m_column->updates > before);
        // The same card object is reused after the update rather than rebuilt.
        QCOMPARE(m_column->card(QStringLiteral("bk_offline_concern")), card);

        // Clicking again withdraws the agreement, leaving the server as it was for later cases.
        body->agreeButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!body->agreed(), 10000);
    }

    void anAnswerArrivesInTheSameCard()
    {
        BlockCard *card = m_column->card(QStringLiteral("bk_offline_concern"));
        auto *body = qobject_cast<CommentBody *>(card->body());
        const int answers = int(body->answerRows().size());
        body->toggleReplying();
        // Padded with spaces: the shown answer must be the trimmed text.
        body->replyField()->setText(QStringLiteral("  A cap of 500 MB sounds right  "));
        body->sendReply();
        // Right after sending, the count is unchanged; the answer only appears with the server's
        // record.
        QCOMPARE(body->answerRows().size(), answers);
        QTRY_COMPARE_WITH_TIMEOUT(body->answerRows().size(), answers + 1, 10000);
        QCOMPARE(body->answerRows().last()->text(), QStringLiteral("A cap of 500 MB sounds right"));
        QCOMPARE(m_column->card(QStringLiteral("bk_offline_concern")), card);
    }

    void deleteLeavesWithTheServerAndUndoBringsItBack()
    {
        // Deleting needs the demo user to be the author, which the seeded data gives this comment.
        const QString id = QStringLiteral("bk_offline_2"); // the demo user's own comment
        BlockCard *card = m_column->card(id);
        QVERIFY(card);
        const Copy copy = Prefs::shared()->copy();
        // Runs the card menu item titled with the delete copy, as a user's choice would.
        itemTitled(card->items(), copy[u"t.delete"]).action();
        QCOMPARE(Toasts::shared()->current()->message, copy[u"blocks.card.deleted"]);
        // The delete is only asked for: the card stays until the live column drops it.
        QVERIFY(m_column->card(id)); // still there until the column drops it
        QTRY_VERIFY_WITH_TIMEOUT(!m_column->card(id), 10000);
        // The toast's action is the undo; the card must come back through the column.
        Toasts::shared()->runAction();
        QTRY_VERIFY_WITH_TIMEOUT(m_column->card(id), 10000);
    }

    void aPostedCommentArrivesInTheColumn()
    {
        CommentComposer composer(QString::fromLatin1(kIdea), objects());
        composer.setKind(QStringLiteral("support"));
        composer.setText(QStringLiteral("  Let us try it with the beta group  "));
        // Posting clears the box at once, before the server answers.
        composer.post();
        QCOMPARE(composer.text(), QString());
        // Checked before waiting: the comment must not appear until the live column brings it.
        QVERIFY(!m_column->cardWithText(QStringLiteral("Let us try it with the beta group")));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_column->cardWithText(QStringLiteral("Let us try it with the beta group")), 10000);
        const JSON block
            = m_column->cardWithText(QStringLiteral("Let us try it with the beta group"))->block();
        QCOMPARE(Block::category(Block::content(block)), QStringLiteral("support"));
        // The author recorded by the server must be the signed-in user.
        QCOMPARE(Block::authorId(block), m_session->me()["_id"].toString());
    }

    // The server refuses a comment or a reply: the toast shows, and the text is back in its box,
    // the one it was typed in or, when the user has gone to another idea meanwhile, the next one
    // shown for that idea or comment.
    void aRefusedWriteComesBackToItsBox_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<bool>("left");
        QTest::newRow("comment, still shown") << false << false;
        QTest::newRow("comment, user opened another idea") << false << true;
        QTest::newRow("reply, still shown") << true << false;
        QTest::newRow("reply, user opened another idea") << true << true;
    }
    void aRefusedWriteComesBackToItsBox()
    {
        QFETCH(bool, reply);
        QFETCH(bool, left);
        // A toast list of its own, so only this case's failure message can be the current one.
        Toasts toasts;
        Objects shown = objects();
        shown.toasts = toasts;
        // A comment of another idea: the column above shows every comment of this one, and its
        // view of a comment would take the reply back as well.
        JSON comment;
        // Fetched straight from the server, so no live view of this comment exists while the case
        // runs.
        for (const QJsonValue &block :
            m_server
                .query(QStringLiteral("blocks:getByIdea"),
                    {{QStringLiteral("ideaId"), QStringLiteral("id_launch_checklist")}})
                .toArray()) {
            if (block[QStringLiteral("_id")].toString() == QLatin1String("bk_launch_thought"))
                comment = JSON::fromQJsonValue(block);
        }
        QVERIFY(comment.isObject());
        const QString typed
            = reply ? QStringLiteral("Only on the paid plan?") : QStringLiteral("What about tablets?");
        const QString function
            = reply ? QStringLiteral("blocks:addCommentAnswer") : QStringLiteral("blocks:create");
        // The dev server refuses the next call of the function under test with the message
        // "Refused"; the case then expects the app's own failure copy, not that message.
        QVERIFY(m_server.post(QStringLiteral("/_test/fail"), {{"path", function}, {"message", "Refused"}})
                    .value("ok")
                    .toBool());

        // The box the user types in, in a window of its own.
        const auto open = [&]() -> std::unique_ptr<QWidget> {
            // Builds a fresh box each call: a comment body for a reply, a composer for
            // kind-of-comment text; the same comment or idea each time.
            if (reply)
                return std::make_unique<CommentBody>(
                    comment, BlockRights {.canEdit = false, .canComment = true}, shown);
            return std::make_unique<CommentComposer>(QString::fromLatin1(kIdea), shown);
        };
        const auto textIn = [&](QWidget *box) {
            // Reads the pending text from whichever box type open() built.
            return reply ? static_cast<CommentBody *>(box)->reply()
                         : static_cast<CommentComposer *>(box)->text();
        };
        std::unique_ptr<QWidget> box = open();
        box->resize(600, 240);
        box->show();
        // Waited for so the mouse clicks below land on a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QWidget *field = nullptr;
        if (reply) {
            auto *body = static_cast<CommentBody *>(box.get());
            // The reply field exists to type into only after the reply button is pressed.
            QTest::mouseClick(body->replyButton(), Qt::LeftButton);
            field = body->replyField()->editor();
        } else {
            field = static_cast<CommentComposer *>(box.get())->editor();
            QTest::mouseClick(
                static_cast<CommentComposer *>(box.get())->editor()->viewport(), Qt::LeftButton);
            // The kind is set to concern so the case can check that a refused comment gets its
            // kind back too.
            static_cast<CommentComposer *>(box.get())->setKind(QStringLiteral("concern"));
        }
        QTest::keyClicks(field, typed);
        // Return sends, and the box must be empty straight after.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(textIn(box.get()), QString());
        // With the box gone, the refused text must wait for the next box of the same idea or
        // comment.
        if (left)
            box.reset(); // another idea is shown: this box is gone before the server answers

        QTRY_VERIFY_WITH_TIMEOUT(toasts.current(), 10000);
        // The message is the app's failure copy, whatever the server said.
        QCOMPARE(toasts.current()->message, Prefs::shared()->copy()[u"mac.failed"]);
        if (left) {
            // A new box for the same idea or comment is where the refused text must come back.
            box = open(); // back to the idea
            box->show();
        }
        QTRY_COMPARE_WITH_TIMEOUT(textIn(box.get()), typed, 10000);
        if (reply)
            QVERIFY(static_cast<CommentBody *>(box.get())->replying());
        else
            QCOMPARE(static_cast<CommentComposer *>(box.get())->kind(), QStringLiteral("concern"));
        // Taken back once: another box for the same idea or comment starts empty.
        std::unique_ptr<QWidget> another = open();
        QCOMPARE(textIn(another.get()), QString());
    }

    void aReportIsKeptAndThanked()
    {
        // The seeded aside card is the one reported.
        BlockCard *card = m_column->card(QStringLiteral("bk_offline_aside"));
        QVERIFY(card);
        // Runs and clears whatever toast an earlier case left, so that no toast is current before
        // the report.
        Toasts::shared()->runAction();
        const Copy copy = Prefs::shared()->copy();
        itemTitled(card->items(), copy[u"blocks.card.reportSpam"]).action();
        // No toast before the server answers: the thanks depends on the report being stored.
        QVERIFY(!Toasts::shared()->current()); // thanked only after the server's answer
        QTRY_VERIFY_WITH_TIMEOUT(Toasts::shared()->current(), 10000);
        QCOMPARE(Toasts::shared()->current()->message, copy[u"blocks.card.reported"]);
        // The user's own reports; the newest is expected last, for this block and with reason
        // spam.
        const QJsonArray reports = m_server.query(QStringLiteral("moderation:listMyReports")).toArray();
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last().toObject().value(QStringLiteral("blockId")).toString(),
            QStringLiteral("bk_offline_aside"));
        QCOMPARE(
            reports.last().toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("spam"));
    }
};

QTEST_MAIN(BlocksLiveTest)
#include "tst_blockslive.moc"
