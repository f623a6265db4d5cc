// Screens closed while their work is under way: a long body read on its worker thread, and the
// long counts of a poll's votes and a checklist's items taken over several turns. The screen goes
// first; nothing crashes, and what comes after lands on the screens still open, not the closed one.
#include "Support/TestObjects.h"
#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaDetail.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/SessionRig.h"
#include "Support/Waits.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using namespace tarnu;

namespace {

JSON parsed(const QByteArray &text)
{
    const auto value = JSON::parse(text);
    if (!value)
        qFatal("fixture is not JSON: %s", text.constData());
    return *value;
}

// A body long enough to be read on the worker, its paragraphs starting with `word`; `scale`
// times the least such length, for a read that takes a while.
JSON longBody(const QString &word, int scale = 1)
{
    const QString paragraph
        = QStringLiteral(R"({"type":"paragraph","content":[{"type":"text","text":"%1 %2"}]})")
              .arg(word, QString(60, u'x'));
    QStringList content;
    for (qsizetype size = 0; size <= IdeaDetail::kBodyReadAwayUnits * scale; size += paragraph.size())
        content << paragraph;
    const QString text = QStringLiteral(R"({"content":[%1]})").arg(content.join(u','));
    return JSON::array({JSON::object({{u"bodyJson"_qs, text}})});
}

struct Detail {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    std::unique_ptr<IdeaDetail> view;

    Detail()
    {
        view = std::make_unique<IdeaDetail>(parsed(R"({"_id":"s1","currentUserRole":"editor"})"),
            parsed(R"({"_id":"i1","title":"Night market","description":"Stalls by the river"})"), 1,
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend()}));
        view->resize(800, 600);
        view->show();
    }
    void body(const JSON &value) { fake->push(QStringLiteral("ideas:getBodiesByIdeas"), value); }
};

const BlockRights kMember {.canEdit = false, .canComment = true, .canDecide = false};

JSON block(const char *type, const QByteArray &content)
{
    return JSON::object(
        {{u"_id"_qs, u"b1"_qs}, {u"type"_qs, QString::fromLatin1(type)}, {u"content"_qs, parsed(content)}});
}

// A poll and a checklist of `n` entries each.
JSON longPoll(qsizetype n)
{
    QByteArray text = R"({"question":"Q","options":[)";
    for (qsizetype i = 0; i < n; ++i)
        text += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1)
            + R"(,"text":"o","votes":["v"]})";
    return block("poll", text + "]}");
}

JSON longChecklist(qsizetype n)
{
    QByteArray text = R"({"title":"All","items":[)";
    for (qsizetype i = 0; i < n; ++i)
        text += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1)
            + R"(,"text":"r","checked":true})";
    return block("checklist", text + "]}");
}

} // namespace

class ClosedWhileWorkingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        Stepping::stepMotion(true);
    }

    // The detail closes while its long body is read on the worker. The worker reads one body at a
    // time, in turn: once a later detail's body shows, the closed one's read has ended, and its
    // result went nowhere.
    void aBodyReadEndingAfterItsDetailClosedGoesNowhere_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::newRow("deleted at once") << false;
        QTest::newRow("deleted later, as a closed screen is") << true;
    }
    void aBodyReadEndingAfterItsDetailClosedGoesNowhere()
    {
        QFETCH(bool, deferred);
        auto closing = std::make_unique<Detail>();
        QVERIFY(QTest::qWaitForWindowExposed(closing->view.get()));
        closing->body(longBody(QStringLiteral("closed"), 8));
        QVERIFY(!closing->view->bodyView()->isVisible()); // under way on the worker
        Detail open;
        open.body(longBody(QStringLiteral("open")));
        QPointer<IdeaDetail> gone = closing->view.get();
        closing->view->close();
        if (deferred) {
            closing->view.release()->deleteLater();
            QTRY_VERIFY(gone.isNull());
        } else {
            closing.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(open.view->bodyView()->isVisible(), 30000);
        // Long bodies are read one after another: the closed one's was read first, and its answer
        // handed over before this one's.
        test::runQueuedWork();
        QVERIFY(open.view->bodyView()->plainText().startsWith(u"open "));
        QVERIFY(!open.view->bodyView()->plainText().contains(u"closed "));
    }

    // A poll and a checklist close part way through counting their entries over turns: the
    // turns left never run on the closed body.
    void aCountOverTurnsStopsWithItsBlock_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("poll") << "poll";
        QTest::newRow("checklist") << "checklist";
    }
    void aCountOverTurnsStopsWithItsBlock()
    {
        TestObjects own;
        QFETCH(QString, kind);
        test::SessionRig rig;
        rig.signIn();
        rig.pushMe(parsed(R"({"_id":"u1","name":"Ada"})"));
        const Objects objects = own.objects({.session = rig.session.get(),
            .prefs = Prefs::shared(),
            .toasts = Toasts::shared(),
            .backend = &rig.slot});
        const qsizetype n = kElementsCountedPerTurn * 4;
        for (int turnsBeforeClosing : {0, 1, 2}) {
            std::unique_ptr<QWidget> body;
            if (kind == u"poll")
                body = std::make_unique<PollBody>(longPoll(n), kMember, objects);
            else
                body = std::make_unique<ChecklistBody>(longChecklist(n), kMember, objects);
            body->show();
            QVERIFY(test::passTurns(turnsBeforeClosing, kElementTurnMs));
            body.reset();
        }
        // A body made afterwards still counts all its entries, over turns that come after every
        // turn the closed ones had left.
        if (kind == u"poll") {
            PollBody poll(longPoll(n), kMember, objects);
            QTRY_COMPARE(poll.rows().size(), kMaxElementRows);
        } else {
            ChecklistBody checklist(longChecklist(n), kMember, objects);
            QTRY_VERIFY(!checklist.progressView()->text().isEmpty());
        }
    }
};

QTEST_MAIN(ClosedWhileWorkingTest)
#include "tst_closedwhileworking.moc"
