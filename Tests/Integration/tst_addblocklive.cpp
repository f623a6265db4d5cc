// The add-block menu and sheet against tarnu-devserver: each kind chosen from the idea's menu is
// created by the server and its card arrives in the idea's column; a refused create keeps the
// sheet open with everything typed.
#include <QCoreApplication>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Support/AddBlockSheetProbe.h"
#include "Support/ScreenReader.h"
#include "Support/TestObjects.h"
#include "Tarnu/AddBlock/AddBlockMenu.h"
#include "Tarnu/AddBlock/AddBlockSheet.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "TarnuCore/Records/Block.h"

#include "Kit/KitFixture.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TaskProbe.h"

#include "Support/LiveRigs.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace tarnu;
using namespace tarnu::testing;

// Registers NewBlockKind with Qt's meta-type system; QTest::addColumn and QFETCH need this to
// store the enum in the data table.
Q_DECLARE_METATYPE(tarnu::NewBlockKind)

namespace {

// The seeded idea every case opens; the refused-create case also compares it with the idea id the
// open modal carries.
constexpr auto kIdea = "id_roadmap_offline";

// The card of the first block of `type` whose content's `member` is `text`.
BlockCard *cardOf(const IdeaDetail &detail, const QString &type, const char *member, const QString &text)
{
    // New blocks come last: look for them where a user would, at the end of the column, whose
    // cards are made as they come near the view.
    QScrollBar *bar = detail.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Rows are walked in column order and the first match wins; each row is cast straight to
    // BlockCard, so the column is taken to hold only cards.
    for (QWidget *row : detail.blockRows()) {
        auto *card = static_cast<BlockCard *>(row);
        // Both the record type and the named content member must match exactly; for a link the
        // member is the title, which every link to the same host shares.
        if (Block::type(card->block()) == type && Block::text(Block::content(card->block()), member) == text)
            return card;
    }
    // No card yet: callers poll this inside QTRY loops, so a null result just means the live
    // column has not brought the record.
    return nullptr;
}

} // namespace

// The dev server and the live backend are started once for all cases, so records created by one
// case stay for the next; each case builds its own idea view and sheet.
class AddBlockLiveTest : public QObject {
    Q_OBJECT
    TestObjects own;

    LiveBackend m_live;
    // A reference into m_live, so it must stay declared after m_live: members are built in
    // declaration order.
    DevServerProcess &m_server = m_live.server;
    // The menu's action only writes a modal here; choose() reads it back, and the cases check that
    // it is cleared once a block is created.
    Router m_router;

    // Each view and sheet gets this router, the shared prefs and toasts, and the live backend
    // slot; anything else comes from the TestObjects member.
    Objects objects()
    {
        return own.objects({.router = &m_router,
            .prefs = Prefs::shared(),
            .toasts = Toasts::shared(),
            .backend = &m_live.slot});
    }

    std::unique_ptr<IdeaDetail> detail()
    {
        // The space record is fetched from the server, while the idea is given by its id alone, so
        // the view has to load the idea's blocks live.
        const JSON room = JSON::fromQJsonValue(
            m_server.query(QStringLiteral("spaces:getById"), {{QStringLiteral("spaceId"), "sp_roadmap"}}));
        const JSON idea = JSON::object({{"_id", JSON(QString::fromLatin1(kIdea))}});
        auto view = std::make_unique<IdeaDetail>(room, idea, 1, objects());
        // Shown at a real size so the scroll area has a viewport and cards near the view get made.
        view->resize(900, 700);
        view->show();
        return view;
    }

    // Chooses `kind` from the detail's add-block menu and makes the sheet the modal host would.
    std::unique_ptr<AddBlockSheet> choose(IdeaDetail &view, NewBlockKind kind)
    {
        // A missing slot or menu gives nullptr, which the caller's QVERIFY(sheet) turns into a
        // failure.
        auto *menu = view.addBlockSlot() ? view.addBlockSlot()->findChild<AddBlockMenu *>() : nullptr;
        if (!menu)
            return nullptr;
        // Items are matched by their shown title from the current copy under titleKey(kind); every
        // item with that title has its action run.
        for (const MenuItem &item : menu->items()) {
            if (item.title == Prefs::shared()->copy()[titleKey(kind)])
                item.action();
        }
        const std::optional<Modal> modal = m_router.modal();
        // Only a modal of the add-block kind for this very block kind counts; anything else means
        // the menu did not route the choice.
        if (!modal || modal->kind() != Modal::Kind::addBlock || modal->blockKind() != kind)
            return nullptr;
        // Built from the modal's own kind and idea id, not the test's arguments, so a modal
        // carrying the wrong idea would show up later.
        auto sheet = std::make_unique<AddBlockSheet>(modal->blockKind(), modal->ideaId(), objects());
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    // Fails the whole run if the live backend cannot start, since every case needs the server.
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        test::setArabic(false);
        QVERIFY(m_live.start());
    }

    // The backend's client is dropped before the members, server included, are destroyed.
    void cleanupTestCase() { m_live.slot.setClient(nullptr); }

    void eachKindArrivesInTheColumn_data()
    {
        QTest::addColumn<NewBlockKind>("kind");
        QTest::addColumn<QString>("type");
        QTest::newRow("poll") << NewBlockKind::poll << "poll";
        QTest::newRow("checklist") << NewBlockKind::checklist << "checklist";
        // The row named decision makes a highlight block; the type column holds the record type
        // the card is matched on.
        QTest::newRow("decision") << NewBlockKind::highlight << "highlight";
        QTest::newRow("link") << NewBlockKind::link << "link";
    }

    void eachKindArrivesInTheColumn()
    {
        QFETCH(NewBlockKind, kind);
        QFETCH(QString, type);
        auto view = detail();
        QTRY_VERIFY_WITH_TIMEOUT(!view->blockRows().isEmpty(), 10000);
        auto sheet = choose(*view, kind);
        QVERIFY(sheet);
        // The millisecond stamp keeps texts unique across runs against the same server, so an
        // older card cannot satisfy the wait.
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        const char *member = "text";
        QString expected;
        switch (kind) {
        case NewBlockKind::poll:
            member = "question";
            expected = QStringLiteral("Which beta group? ") + stamp;
            // Typed with two leading spaces while expected has none: the card is only found if the
            // sheet trims the question.
            AddBlockSheetProbe::titleField(sheet.get())->setText(QStringLiteral("  ") + expected);
            // Row 0 gets text, addRow() adds a third row and row 2 gets "Support"; row 1 stays
            // empty, so the content must hold 2 options, the second with id 2.
            AddBlockSheetProbe::rowFields(sheet.get()).at(0)->setText(QStringLiteral("Field sales"));
            sheet->addRow();
            AddBlockSheetProbe::rowFields(sheet.get()).at(2)->setText(QStringLiteral("Support"));
            break;
        case NewBlockKind::checklist:
            member = "title";
            expected = QStringLiteral("Beta prep ") + stamp;
            AddBlockSheetProbe::titleField(sheet.get())->setText(expected);
            AddBlockSheetProbe::rowFields(sheet.get()).at(1)->setText(QStringLiteral("Pick the testers"));
            break;
        case NewBlockKind::highlight:
            expected = QStringLiteral("Offline drafts ship first ") + stamp;
            AddBlockSheetProbe::titleField(sheet.get())->setText(expected);
            break;
        case NewBlockKind::link:
            member = "title";
            expected = QStringLiteral("example.com");
            AddBlockSheetProbe::detailField(sheet.get())->setText(QStringLiteral("example.com/") + stamp);
            break;
        }
        // The add button must already be enabled by what was typed; a disabled one would make the
        // click do nothing.
        QVERIFY(AddBlockSheetProbe::addButton(sheet.get())->isEnabled());
        AddBlockSheetProbe::addButton(sheet.get())->click();
        // Nothing shows before the server's column brings it.
        QVERIFY(!cardOf(*view, type, member, expected) || kind == NewBlockKind::link);
        // Polled for up to ten seconds: the card is there only after the server's live column
        // update arrives.
        QTRY_VERIFY_WITH_TIMEOUT(cardOf(*view, type, member, expected), 10000);
        // Creating the block closes the sheet by clearing the router's modal.
        QTRY_COMPARE(m_router.modal(), std::nullopt);
        // The content is read from the card that arrived, i.e. what the server stored, not what
        // the sheet sent.
        const JSON content = Block::content(cardOf(*view, type, member, expected)->block());
        switch (kind) {
        case NewBlockKind::poll:
            QCOMPARE(content["options"].size(), 2);
            QCOMPARE(content["options"].at(1)["text"].toString(), QStringLiteral("Support"));
            QCOMPARE(content["options"].at(1)["id"].toDouble(), 2.0);
            break;
        case NewBlockKind::checklist:
            QCOMPARE(content["items"].size(), 1);
            QCOMPARE(content["items"].at(0)["status"].toString(), QStringLiteral("todo"));
            break;
        case NewBlockKind::highlight:
            QCOMPARE(content["status"].toString(), QStringLiteral("draft"));
            break;
        case NewBlockKind::link:
            QVERIFY(cardOf(*view, type, "url", QStringLiteral("https://example.com/") + stamp));
            break;
        }
    }

    void aRefusedCreateKeepsTheSheetAndItsInput()
    {
        auto view = detail();
        QTRY_VERIFY_WITH_TIMEOUT(!view->blockRows().isEmpty(), 10000);
        auto sheet = choose(*view, NewBlockKind::highlight);
        QVERIFY(sheet);
        const QString text
            = QStringLiteral("Refused once ") + QString::number(QDateTime::currentMSecsSinceEpoch());
        AddBlockSheetProbe::titleField(sheet.get())->setText(text);
        AddBlockSheetProbe::detailField(sheet.get())->setText(QStringLiteral("Because"));
        // The dev server is asked to fail the next blocks:create; its reply must say ok, or the
        // refusal would never happen.
        const QJsonObject hook = m_server.post(QStringLiteral("/_test/fail"), {{"path", "blocks:create"}});
        QVERIFY(hook.value("ok").toBool());
        AddBlockSheetProbe::addButton(sheet.get())->click();
        // Checked right after the click: the sheet is busy while the request is out.
        QVERIFY(sheet->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy(), 10000);
        // The user sees the inserter's failure copy as the toast.
        QCOMPARE(Toasts::shared()->current()->message, Prefs::shared()->copy()[u"ui.inserter.addFailed"]);
        // The modal is still the highlight sheet for the same idea: a refusal does not close it.
        QCOMPARE(m_router.modal(), std::optional<Modal>(Modal::addBlock(NewBlockKind::highlight, kIdea)));
        QCOMPARE(AddBlockSheetProbe::titleField(sheet.get())->text(), text);
        QCOMPARE(AddBlockSheetProbe::detailField(sheet.get())->text(), QStringLiteral("Because"));
        // No card for the refused text may reach the column.
        QVERIFY(!cardOf(*view, "highlight", "text", text));

        // The hook refuses once: the next try goes through.
        AddBlockSheetProbe::addButton(sheet.get())->click();
        QTRY_VERIFY_WITH_TIMEOUT(cardOf(*view, "highlight", "text", text), 10000);
        QTRY_COMPARE(m_router.modal(), std::nullopt);
    }
};

// Provides main(); the moc include below is needed because the test class is declared in this
// .cpp.
QTEST_MAIN(AddBlockLiveTest)
#include "tst_addblocklive.moc"
