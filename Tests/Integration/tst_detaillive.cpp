// The idea detail against tarnu-devserver: its blocks and body arrive, a comment posted from its
// composer arrives in its block column, and another person's comment arrives live while the
// composer keeps what is being typed.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/ScreenReader.h"
#include "Support/TestObjects.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/BlockColumn.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "TarnuCore/Records/Block.h"

#include "Kit/KitFixture.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TaskProbe.h"

#include "Support/LiveRigs.h"
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

namespace {

bool hasComment(const IdeaDetail &detail, const QString &text)
{
    // New blocks come last: look for them where a user would, at the end of the column, whose
    // cards are made as they come near the view.
    QScrollBar *bar = detail.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    for (QWidget *row : detail.blockRows()) {
        if (Block::text(Block::content(static_cast<BlockCard *>(row)->block()), "text") == text)
            return true;
    }
    return false;
}

} // namespace

class DetailLiveTest : public QObject {
    Q_OBJECT
    TestObjects own;

    LiveBackend m_live;
    DevServerProcess &m_server = m_live.server;
    Router m_router;

    std::unique_ptr<IdeaDetail> detail(const char *ideaId)
    {
        const JSON room = JSON::fromQJsonValue(
            m_server.query(QStringLiteral("spaces:getById"), {{QStringLiteral("spaceId"), "sp_roadmap"}}));
        const JSON idea = JSON::object({{"_id", JSON(QString::fromLatin1(ideaId))}});
        auto view = std::make_unique<IdeaDetail>(room, idea, 1,
            own.objects({.router = &m_router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = &m_live.slot}));
        view->resize(900, 700);
        view->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        test::setArabic(false);
        QVERIFY(m_live.start());
    }

    void cleanupTestCase() { m_live.slot.setClient(nullptr); }

    void theBlocksAndTheBodyArrive()
    {
        auto view = detail("id_roadmap_offline");
        QTRY_VERIFY_WITH_TIMEOUT(view->bodies()->value().has_value(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->blockRows().isEmpty(), 10000);
        QVERIFY(view->blockRow(QStringLiteral("bk_offline_concern")));
        QVERIFY(!view->blocksPlaceholder()->isVisible());
        QVERIFY(!view->bodyPlaceholder()->isVisible());
        // The demo user hosts the space: composer and add-block slot.
        QVERIFY(view->composer());
        QVERIFY(view->addBlockSlot());
    }

    void aPostedCommentArrivesInTheColumn()
    {
        auto view = detail("id_roadmap_offline");
        QTRY_VERIFY_WITH_TIMEOUT(!view->blockRows().isEmpty(), 10000);
        const QString text = QStringLiteral("Ship it to the beta group first");
        view->composer()->setText(QStringLiteral("  ") + text + QStringLiteral("\n"));
        view->composer()->post();
        // Nothing shows as posted before the live column brings it.
        QVERIFY(!hasComment(*view, text));
        QTRY_VERIFY_WITH_TIMEOUT(hasComment(*view, text), 10000);
        QCOMPARE(view->composer()->text(), QString());
    }

    void anotherPersonsCommentArrivesLive()
    {
        auto view = detail("id_roadmap_offline");
        QTRY_VERIFY_WITH_TIMEOUT(!view->blockRows().isEmpty(), 10000);
        view->composer()->setText(QStringLiteral("Still thinking"));
        const QList<QWidget *> before = view->blockRows();
        const qsizetype count = view->blockColumn()->keys().size();
        const QString text = QStringLiteral("Offline first, sync later");
        const QJsonObject answer = m_server.mutate(QStringLiteral("blocks:create"),
            {{QStringLiteral("ideaId"), "id_roadmap_offline"}, {QStringLiteral("type"), "comment"},
                {QStringLiteral("content"),
                    QJsonObject {{QStringLiteral("text"), text}, {QStringLiteral("category"), "question"}}}},
            QStringLiteral("user_daniel"));
        QVERIFY2(!answer.contains(QStringLiteral("error")), qPrintable(answer.value("error").toString()));
        QTRY_COMPARE_WITH_TIMEOUT(view->blockColumn()->keys().size(), count + 1, 10000);
        // The cards already there stay the same widgets; the typed text stays.
        for (QWidget *row : before)
            QVERIFY(view->blockRows().contains(row));
        QTRY_VERIFY_WITH_TIMEOUT(hasComment(*view, text), 10000);
        QCOMPARE(view->composer()->text(), QStringLiteral("Still thinking"));
    }
};

QTEST_MAIN(DetailLiveTest)
#include "tst_detaillive.moc"
