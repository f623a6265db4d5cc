// The poll, checklist and decision bodies against tarnu-devserver: voting, withdrawing, ticking,
// finalising and reopening each reach the server, and each body changes only when the live column
// brings the record back.
#include <QtTest>

#include <QVBoxLayout>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/LiveColumn.h"
#include "Support/LiveRigs.h"
#include "Support/PollRowProbe.h"
#include "Support/ScreenReader.h"
#include "Support/TaskProbe.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/DecisionBody.h"
#include "Tarnu/Blocks/PollBody.h"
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

// The seeded idea whose poll, checklist and decision blocks the cases act on.
constexpr auto kIdea = "id_roadmap_offline";

} // namespace

// One server, session and live column for all cases; each case undoes its change so the seeded
// state holds for the next run.
class BodiesLiveTest : public QObject {
    Q_OBJECT
    TestObjects own;

    Backend m_backend;
    DevServerProcess m_server;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Live> m_blocks;
    std::unique_ptr<LiveColumn> m_column;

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
        m_session = signedInSession(m_server, m_backend);
        QVERIFY(m_session);

        m_blocks = std::make_unique<Live>(&m_backend);
        m_column = std::make_unique<LiveColumn>(
            m_blocks.get(), BlockRights {.canEdit = true, .canComment = true, .canDecide = true}, objects());
        m_blocks->watch(QStringLiteral("blocks:getByIdea"), Args {{"ideaId", kIdea}});
        // The concern card showing means the watch's first answer has been rendered.
        QTRY_VERIFY_WITH_TIMEOUT(m_column->card(QStringLiteral("bk_offline_concern")), 10000);
    }

    void cleanupTestCase()
    {
        // Torn down before the Live it reads, and the Live before the session and backend.
        m_column.reset();
        m_blocks.reset();
        m_session.reset();
        m_backend.setClient(nullptr);
    }

    void votingAndWithdrawingComeBackLive()
    {
        auto *body = qobject_cast<PollBody *>(m_column->card(QStringLiteral("bk_offline_poll"))->body());
        QVERIFY(body);
        // Row 2 is the option voted on; its count is expected to go from 0 to 1 and back.
        PollRow *web = body->rows()[2];
        QVERIFY(!web->option().mine);
        body->vote(2);
        // Still not mine right after voting: the row changes only when the server's record
        // returns.
        QVERIFY(!web->option().mine); // nothing before the server's answer
        QTRY_VERIFY_WITH_TIMEOUT(web->option().mine, 10000);
        // The same row object is updated in place rather than rebuilt.
        QCOMPARE(body->rows()[2], web);
        QCOMPARE(PollRowProbe::countText(web), QStringLiteral("1"));
        // Voting the same option again withdraws the vote, bringing the count back to 0.
        body->vote(2);
        QTRY_VERIFY_WITH_TIMEOUT(!web->option().mine, 10000);
        QCOMPARE(PollRowProbe::countText(web), QStringLiteral("0"));
    }

    void tickingComesBackLive()
    {
        auto *body
            = qobject_cast<ChecklistBody *>(m_column->card(QStringLiteral("bk_offline_checklist"))->body());
        QVERIFY(body);
        QVERIFY(!body->rows().isEmpty());
        ChecklistRow *row = body->rows()[0];
        // Whatever the seeded state of row 0 is, the case flips it and then flips it back.
        const bool was = row->item().done;
        body->toggle(0);
        // Unchanged right after the toggle until the server's record arrives.
        QCOMPARE(row->item().done, was);
        QTRY_COMPARE_WITH_TIMEOUT(row->item().done, !was, 10000);
        body->toggle(0);
        QTRY_COMPARE_WITH_TIMEOUT(row->item().done, was, 10000);
    }

    void finalisingAndReopeningComeBackLive()
    {
        BlockCard *card = m_column->card(QStringLiteral("bk_offline_draft"));
        auto *body = qobject_cast<DecisionBody *>(card->body());
        QVERIFY(body);
        QVERIFY(!Block::decisionFinal(Block::content(card->block())));
        // Finalises the draft decision; the content flag must not change before the live column
        // brings it back.
        body->decide();
        QVERIFY(!Block::decisionFinal(Block::content(card->block())));
        QTRY_VERIFY_WITH_TIMEOUT(Block::decisionFinal(Block::content(card->block())), 10000);
        // Once final, the button offers reopening.
        QCOMPARE(body->decideButton()->text(), Prefs::shared()->copy()[u"blocks.decision.reopen"]);
        // Reopens, leaving the decision a draft for later runs, and the button offers finalising
        // again.
        body->decide();
        QTRY_VERIFY_WITH_TIMEOUT(!Block::decisionFinal(Block::content(card->block())), 10000);
        QCOMPARE(body->decideButton()->text(), Prefs::shared()->copy()[u"blocks.decision.finalize"]);
    }
};

QTEST_MAIN(BodiesLiveTest)
#include "tst_bodieslive.moc"
