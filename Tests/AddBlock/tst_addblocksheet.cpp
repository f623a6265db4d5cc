// The add-block sheet and its button: the rows and their limits, the focus, Return, the busy
// rule, what a save sends, what a success closes, what a failure keeps, and a long checklist in
// a small window.
#include "Support/AddBlockSheetProbe.h"
#include "Support/FakeBackend.h"
#include "Support/SharedObjects.h"
#include "Support/ShowActive.h"
#include "Support/SteppedClock.h"
#include "Support/Waits.h"
#include "Tarnu/AddBlock/AddBlockMenu.h"
#include "Tarnu/AddBlock/AddBlockSheet.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Controls/FocusLink.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shell/ModalHost.h"

#include "Kit/KitFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QUuid>
#include <QtTest>

using namespace tarnu;

// Registered so the data-driven cases can carry a NewBlockKind through QTest::addColumn and
// QFETCH.
Q_DECLARE_METATYPE(tarnu::NewBlockKind)

namespace {

// The idea every rig opens its sheet for; the poll save expects this same id back as "ideaId" in
// the sent arguments.
constexpr auto kIdea = "idea-1";

// One sheet on a fake backend, with the rig's own router. Members are destroyed in reverse order,
// so the sheet goes before the router and the fake it talks to.
struct Rig {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    std::unique_ptr<AddBlockSheet> sheet;

    // The router shows the add-block modal before the sheet exists, as it would when the menu
    // opens one. Its router replaces the shared one, so the close and keep checks below can read
    // router.modal() directly.
    explicit Rig(NewBlockKind kind)
    {
        router.setModal(Modal::addBlock(kind, kIdea));
        Objects objects = sharedObjects(own, fake.backend());
        objects.router = router;
        sheet = std::make_unique<AddBlockSheet>(kind, kIdea, objects);
        sheet->show();
    }
    ~Rig()
    {
        // Writes still under way end here, while the router is alive, so that no toast of this
        // case shows in the next.
        // (A case that took the client away has no fake left to resolve.)
        if (fake.backend()->client() == &*fake)
            while (fake->resolveNext()) { }
        // A second pass runs anything that the first pass posted while it delivered events.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // A valid poll: a question and two options.
    void fillPoll()
    {
        // The spaces are kept on purpose: the save expects "Lunch?" and "Soup" trimmed in the
        // content, while the failure case expects the fields to still hold " Lunch? " and "Soup ".
        AddBlockSheetProbe::titleField(sheet.get())->setText(QStringLiteral(" Lunch? "));
        AddBlockSheetProbe::rowFields(sheet.get()).at(0)->setText(QStringLiteral("Tacos"));
        AddBlockSheetProbe::rowFields(sheet.get()).at(1)->setText(QStringLiteral("Soup "));
    }
    // The key goes to the field's editor, which is the widget that takes the keys, not to the
    // field around it.
    void pressReturnIn(TarnuField *field) { QTest::keyClick(field->editor(), Qt::Key_Return); }
    QJsonObject lastArgs() const
    {
        // Reads the arguments of the newest write. Callers use it only after something was sent,
        // because last() on an empty list is not allowed.
        return QJsonDocument::fromJson(fake->mutations().last().argsJson).object();
    }
};

QString toastText()
{
    // Gives an empty string when no toast shows, so a case can assert "no toast" by comparing with
    // QString().
    return Toasts::shared()->current() ? Toasts::shared()->current()->message : QString();
}

} // namespace

class AddBlockSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Isolated settings, registered fonts, Arabic off and the light theme keep the compared names,
    // copy and geometry the same on every machine.
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        test::setArabic(false);
        Prefs::shared()->setTheme(QStringLiteral("light"));
    }

    void init()
    {
        // Motion advances only in steps, as in the small-window case's Stepping::advanceMotion.
        Stepping::stepMotion(true);
        // No toast carries over from the case before.
        if (Toasts::shared()->current())
            Toasts::shared()->runAction();
    }

    // The first row's name for each kind and its row cap: a poll stops at 5 options, a checklist
    // at 20 actions.
    void rowsCarryTheirNumbersAndStopAtTheLimit_data()
    {
        QTest::addColumn<NewBlockKind>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("limit");
        QTest::newRow("poll") << NewBlockKind::poll << "Option 1" << 5;
        QTest::newRow("checklist") << NewBlockKind::checklist << "Action 1" << 20;
    }

    // Row names come from the first one with its last character swapped: "Option 1".chopped(1) is
    // "Option ", plus "2" gives "Option 2".
    void rowsCarryTheirNumbersAndStopAtTheLimit()
    {
        QFETCH(NewBlockKind, kind);
        QFETCH(QString, first);
        QFETCH(int, limit);
        Rig rig(kind);
        QVERIFY(QTest::qWaitForWindowExposed(rig.sheet.get()));
        QCOMPARE(AddBlockSheetProbe::rowFields(rig.sheet.get()).size(), 2);
        QCOMPARE(AddBlockSheetProbe::rowFields(rig.sheet.get()).at(0)->accessibleName(), first);
        QCOMPARE(AddBlockSheetProbe::rowFields(rig.sheet.get()).at(1)->accessibleName(),
            first.chopped(1) + QStringLiteral("2"));
        QCOMPARE(AddBlockSheetProbe::rowFields(rig.sheet.get())
                     .at(1)
                     ->editor()
                     ->property("placeholderText")
                     .toString(),
            first.chopped(1) + QStringLiteral("2"));
        QVERIFY(AddBlockSheetProbe::addRowButton(rig.sheet.get())->isVisible());
        // Each click appends one row and moves focus to it. The third row has index 2, so the
        // expected focus value is kRowFocus + 2.
        while (AddBlockSheetProbe::rowFields(rig.sheet.get()).size() < limit) {
            AddBlockSheetProbe::addRowButton(rig.sheet.get())->click();
            const int index = int(AddBlockSheetProbe::rowFields(rig.sheet.get()).size()) - 1;
            // The focus moves into the new row.
            QCOMPARE(AddBlockSheetProbe::focusState(rig.sheet.get())->value(),
                std::optional<int>(AddBlockSheet::kRowFocus + index));
            // The focus state is checked at once, but the editor takes real focus only after
            // events run, so this check waits.
            QTRY_VERIFY(AddBlockSheetProbe::rowFields(rig.sheet.get()).last()->editor()->hasFocus());
        }
        // At the cap the last name is "Option 5" or "Action 20", because the number is appended
        // whole.
        QCOMPARE(AddBlockSheetProbe::rowFields(rig.sheet.get()).last()->accessibleName(),
            first.chopped(1) + QString::number(limit));
        QVERIFY(!AddBlockSheetProbe::addRowButton(rig.sheet.get())->isVisible());
        // Calling addRow() past the cap adds nothing, so the limit does not rest only on the
        // hidden button.
        rig.sheet->addRow();
        QCOMPARE(AddBlockSheetProbe::rowFields(rig.sheet.get()).size(), limit);
    }

    // Poll and checklist open with rows and no detail field. Decision (the highlight kind) and
    // link open with a detail field and no rows. Only the decision's add button uses the outcome
    // kind.
    void eachKindOpensWithItsFieldsAndTheFirstFocused_data()
    {
        QTest::addColumn<NewBlockKind>("kind");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstPlaceholder");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<int>("addKind");
        QTest::newRow("poll") << NewBlockKind::poll << "Question"
                              << "Ask a question" << true << int(TarnuButton::Kind::primary);
        QTest::newRow("checklist") << NewBlockKind::checklist << "Title"
                                   << "Checklist title (optional)" << true << int(TarnuButton::Kind::primary);
        QTest::newRow("decision") << NewBlockKind::highlight << "Decision"
                                  << "What did you decide?" << false << int(TarnuButton::Kind::outcome);
        QTest::newRow("link") << NewBlockKind::link << "Address"
                              << "https://" << false << int(TarnuButton::Kind::primary);
    }

    // Every kind opens with Add disabled while empty, and focus value 0 on the first field.
    void eachKindOpensWithItsFieldsAndTheFirstFocused()
    {
        QFETCH(NewBlockKind, kind);
        QFETCH(QString, firstName);
        QFETCH(QString, firstPlaceholder);
        QFETCH(bool, rows);
        QFETCH(int, addKind);
        Rig rig(kind);
        QVERIFY(QTest::qWaitForWindowExposed(rig.sheet.get()));
        // Named by its label, on the editor that takes the keys too; the placeholder describes it.
        QCOMPARE(AddBlockSheetProbe::firstField(rig.sheet.get())->accessibleName(), firstName);
        QCOMPARE(AddBlockSheetProbe::firstField(rig.sheet.get())->editor()->accessibleName(), firstName);
        QCOMPARE(AddBlockSheetProbe::firstField(rig.sheet.get())->editor()->accessibleDescription(),
            firstPlaceholder);
        QCOMPARE(AddBlockSheetProbe::rowFields(rig.sheet.get()).isEmpty(), !rows);
        QCOMPARE(AddBlockSheetProbe::detailField(rig.sheet.get()) == nullptr, rows);
        QCOMPARE(int(AddBlockSheetProbe::addButton(rig.sheet.get())->kind()), addKind);
        // The dialog title is the copy string under titleKey(kind) in the current language.
        QCOMPARE(AddBlockSheetProbe::dialog(rig.sheet.get())->titleView()->text(),
            Prefs::shared()->copy()[titleKey(kind)]);
        QVERIFY(!AddBlockSheetProbe::addButton(rig.sheet.get())->isEnabled());
        QTRY_COMPARE(AddBlockSheetProbe::focusState(rig.sheet.get())->value(), std::optional<int>(0));
        QTRY_VERIFY(AddBlockSheetProbe::firstField(rig.sheet.get())->editor()->hasFocus());
    }

    // A poll with only one option is not valid. Return in a row, Return on the sheet and a direct
    // save() all send nothing and leave it idle. Filling the second option is enough to enable
    // Add.
    void anInvalidSheetSendsNothing()
    {
        Rig rig(NewBlockKind::poll);
        AddBlockSheetProbe::titleField(rig.sheet.get())->setText(QStringLiteral("Lunch?"));
        AddBlockSheetProbe::rowFields(rig.sheet.get()).at(0)->setText(QStringLiteral("Tacos"));
        QVERIFY(!AddBlockSheetProbe::addButton(rig.sheet.get())->isEnabled());
        rig.pressReturnIn(AddBlockSheetProbe::rowFields(rig.sheet.get()).at(0));
        QTest::keyClick(rig.sheet.get(), Qt::Key_Return);
        rig.sheet->save();
        QVERIFY(rig.fake->mutations().isEmpty());
        QVERIFY(!rig.sheet->busy());
        AddBlockSheetProbe::rowFields(rig.sheet.get()).at(1)->setText(QStringLiteral("Soup"));
        QVERIFY(AddBlockSheetProbe::addButton(rig.sheet.get())->isEnabled());
    }

    // Return in the last row sends once. While that write is busy, Return, a click and save() add
    // nothing, so the count stays at 1.
    void returnInARowSendsOnceWhileBusy()
    {
        Rig rig(NewBlockKind::poll);
        rig.fillPoll();
        rig.pressReturnIn(AddBlockSheetProbe::rowFields(rig.sheet.get()).at(1));
        QCOMPARE(rig.fake->mutations().size(), 1);
        QVERIFY(rig.sheet->busy());
        QVERIFY(!AddBlockSheetProbe::addButton(rig.sheet.get())->isEnabled());
        rig.pressReturnIn(AddBlockSheetProbe::titleField(rig.sheet.get()));
        AddBlockSheetProbe::addButton(rig.sheet.get())->click();
        rig.sheet->save();
        QCOMPARE(rig.fake->mutations().size(), 1);

        const QJsonObject args = rig.lastArgs();
        QCOMPARE(rig.fake->mutations().last().name, QStringLiteral("blocks:create"));
        // QJsonObject::keys() comes back sorted, so this compares the exact set of arguments, with
        // nothing missing and nothing extra.
        QCOMPARE(args.keys(), (QStringList {"clientKey", "content", "ideaId", "type", "x", "y"}));
        QCOMPARE(args.value("ideaId").toString(), QStringLiteral("idea-1"));
        QCOMPARE(args.value("type").toString(), QStringLiteral("poll"));
        // A default of -1 makes a missing or non-number x fail here instead of reading as 0.
        QCOMPARE(args.value("x").toDouble(-1), 0.0);
        QCOMPARE(args.value("y").toDouble(-1), 0.0);
        // The client key must parse as a UUID.
        QVERIFY(!QUuid::fromString(args.value("clientKey").toString()).isNull());
        // The content arrives as an object, not as text.
        QCOMPARE(args.value("content").toObject(),
            QJsonDocument::fromJson(
                R"({"question":"Lunch?","status":"open","options":[{"id":1,"text":"Tacos","votes":[]},{"id":2,"text":"Soup","votes":[]}]})")
                .object());
        // Nothing closes before the server has answered.
        QVERIFY(rig.router.modal());
    }

    // failNext rejects the pending write. Busy clears, one toast shows with no action, Add works
    // again, the modal stays, and every field keeps its untrimmed text.
    void aFailureKeepsEveryInputAndShowsTheToast()
    {
        Rig rig(NewBlockKind::poll);
        rig.fillPoll();
        AddBlockSheetProbe::addButton(rig.sheet.get())->click();
        // Kept so the resend below can be checked against it.
        const QString firstKey = rig.lastArgs().value("clientKey").toString();
        rig.fake->failNext();
        QTRY_VERIFY(!rig.sheet->busy());
        QCOMPARE(toastText(), Prefs::shared()->copy()[u"ui.inserter.addFailed"]);
        QVERIFY(!Toasts::shared()->hasAction());
        QVERIFY(AddBlockSheetProbe::addButton(rig.sheet.get())->isEnabled());
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::addBlock(NewBlockKind::poll, kIdea)));
        QCOMPARE(AddBlockSheetProbe::titleField(rig.sheet.get())->text(), QStringLiteral(" Lunch? "));
        QCOMPARE(AddBlockSheetProbe::rowFields(rig.sheet.get()).at(1)->text(), QStringLiteral("Soup "));

        // Sending again is a new block: a new client key.
        AddBlockSheetProbe::addButton(rig.sheet.get())->click();
        QCOMPARE(rig.fake->mutations().size(), 2);
        QVERIFY(rig.lastArgs().value("clientKey").toString() != firstKey);
    }

    // A decision with only its title is enough to send, as type "highlight". Once the server
    // resolves it, the modal closes and no toast shows.
    void successClosesTheSheet()
    {
        Rig rig(NewBlockKind::highlight);
        AddBlockSheetProbe::titleField(rig.sheet.get())->setText(QStringLiteral("Ship on Friday"));
        rig.sheet->save();
        QCOMPARE(rig.lastArgs().value("type").toString(), QStringLiteral("highlight"));
        rig.fake->resolveNext();
        QTRY_COMPARE(rig.router.modal(), std::nullopt);
        QCOMPARE(toastText(), QString());
    }

    // What shows when the late answer arrives: 0 the palette, 1 a fresh sheet of the same kind, 2
    // a poll sheet.
    void aLateSuccessLeavesWhatShowsNowAlone_data()
    {
        QTest::addColumn<int>("then");
        QTest::newRow("palette opened") << 0;
        QTest::newRow("same sheet closed and opened again") << 1;
        QTest::newRow("another kind opened") << 2;
    }

    // However the router moved on after save(), the answer must change nothing: the modal keeps
    // its value and no modalChanged is emitted.
    void aLateSuccessLeavesWhatShowsNowAlone()
    {
        QFETCH(int, then);
        Rig rig(NewBlockKind::link);
        AddBlockSheetProbe::detailField(rig.sheet.get())->setText(QStringLiteral("example.com"));
        rig.sheet->save();
        switch (then) {
        case 0:
            rig.router.setModal(Modal::palette());
            break;
        case 1:
            // Escape, then the menu again: the sheet this save came from is gone, a new one shows.
            rig.router.setModal(std::nullopt);
            // The sheet that sent is destroyed while its write is still pending.
            rig.sheet.reset();
            rig.router.setModal(Modal::addBlock(NewBlockKind::link, kIdea));
            break;
        case 2:
            rig.router.setModal(Modal::addBlock(NewBlockKind::poll, kIdea));
            break;
        }
        const std::optional<Modal> now = rig.router.modal();
        QSignalSpy changes(&rig.router, &Router::modalChanged);
        rig.fake->resolveNext();
        // Queued handlers of the answer run before the router is checked.
        test::runQueuedWork();
        QCOMPARE(rig.router.modal(), now);
        QCOMPARE(changes.count(), 0);
    }

    // The write outlives its sheet. Its failure still reaches the toast, which may arrive after
    // queued work, hence the waiting check.
    void aFailureAfterTheSheetClosedStillShowsTheToast()
    {
        Rig rig(NewBlockKind::checklist);
        AddBlockSheetProbe::rowFields(rig.sheet.get()).at(0)->setText(QStringLiteral("Book the room"));
        rig.sheet->save();
        rig.router.setModal(std::nullopt);
        rig.sheet.reset();
        rig.fake->failNext();
        QTRY_COMPARE(toastText(), Prefs::shared()->copy()[u"ui.inserter.addFailed"]);
    }

    // disconnect() removes the client, so save() sends nothing. The sheet ends idle, stays open,
    // keeps its text and shows the same failure toast.
    void withoutAClientNothingIsSentAndTheInputStays()
    {
        Rig rig(NewBlockKind::link);
        rig.fake.disconnect();
        AddBlockSheetProbe::detailField(rig.sheet.get())->setText(QStringLiteral("example.com"));
        rig.sheet->save();
        QTRY_VERIFY(!rig.sheet->busy());
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::addBlock(NewBlockKind::link, kIdea)));
        QCOMPARE(AddBlockSheetProbe::detailField(rig.sheet.get())->text(), QStringLiteral("example.com"));
        QCOMPARE(toastText(), Prefs::shared()->copy()[u"ui.inserter.addFailed"]);
    }

    // Cancel clears the modal even with a valid poll filled in, and sends no write.
    void cancelClosesWithoutSending()
    {
        Rig rig(NewBlockKind::poll);
        rig.fillPoll();
        AddBlockSheetProbe::cancelButton(rig.sheet.get())->click();
        QCOMPARE(rig.router.modal(), std::nullopt);
        QVERIFY(rig.fake->mutations().isEmpty());
    }

    // Built through ModalHost rather than a Rig, so the sheet is the one the host makes from the
    // router's modal, laid out inside a real window.
    void twentyRowsInASmallWindowKeepTheFooterAndTheFocusedRowInView()
    {
        TestObjects own;
        FakeBackend::Installed fake;
        Router router;
        QWidget window;
        // 440 pixels of height is too little for twenty rows, which forces the sheet to scroll.
        window.resize(720, 440);
        Objects objects = sharedObjects(own, fake.backend());
        objects.router = router;
        auto *host = new ModalHost(&window, objects);
        QVERIFY(test::showActive(window));
        // Setting the modal is what makes the host build the sheet. A null cast fails the check
        // below.
        router.setModal(Modal::addBlock(NewBlockKind::checklist, kIdea));
        auto *sheet = qobject_cast<AddBlockSheet *>(host->sheet());
        QVERIFY(sheet);
        QTRY_VERIFY(AddBlockSheetProbe::firstField(sheet)->editor()->hasFocus());
        // Direct addRow() calls reach the checklist cap of 20 without clicking.
        while (AddBlockSheetProbe::rowFields(sheet).size() < 20)
            sheet->addRow();
        // Motion steps on once and posted events are delivered, so layout and scrolling settle
        // before anything is measured.
        Stepping::advanceMotion(1);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // The card fits the window (only its shadows may hang outside); header and footer show whole.
        const QRect card = AddBlockSheetProbe::dialog(sheet)->cardRect().translated(
            AddBlockSheetProbe::dialog(sheet)->mapTo(host, QPoint(0, 0)));
        QVERIFY(host->rect().contains(card));
        const QRect add(AddBlockSheetProbe::addButton(sheet)->mapTo(host, QPoint(0, 0)),
            AddBlockSheetProbe::addButton(sheet)->size());
        QVERIFY2(
            host->rect().contains(add), qPrintable(QStringLiteral("Add at %1,%2").arg(add.x()).arg(add.y())));
        QVERIFY(AddBlockSheetProbe::addButton(sheet)->isVisible());
        QVERIFY(AddBlockSheetProbe::dialog(sheet)->closeButton()->isVisible());
        // The rows keep their height and their spacing, however little room the window leaves.
        for (int i = 1; i < AddBlockSheetProbe::rowFields(sheet).size(); ++i) {
            const QWidget *above = AddBlockSheetProbe::rowFields(sheet).at(i - 1);
            const QWidget *row = AddBlockSheetProbe::rowFields(sheet).at(i);
            QCOMPARE(row->height(), row->sizeHint().height());
            // Each row starts 8 pixels below the bottom of the row above, so the rows are never
            // squeezed.
            QCOMPARE(row->y(), above->y() + above->height() + 8);
        }

        // The focused row, the last one added, is scrolled into view.
        QWidget *viewport = AddBlockSheetProbe::scrollArea(sheet)->viewport();
        // True only when the widget lies wholly inside the viewport; partly visible counts as
        // hidden.
        const auto shown = [viewport](QWidget *w) {
            const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
            return viewport->rect().contains(r);
        };
        // A scroll range above zero proves the rows overflow, so the shown and not-shown checks
        // mean something.
        QVERIFY(AddBlockSheetProbe::scrollArea(sheet)->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY(shown(AddBlockSheetProbe::rowFields(sheet).last()));
        QVERIFY(!shown(AddBlockSheetProbe::firstField(sheet)));
        // Tab back to the first field brings it into view.
        AddBlockSheetProbe::focusState(sheet)->setValue(0);
        QTRY_VERIFY(shown(AddBlockSheetProbe::firstField(sheet)));

        // Typing fills it in; Return still sends from the last row.
        AddBlockSheetProbe::rowFields(sheet).last()->setText(QStringLiteral("Pack the banner"));
        QTest::keyClick(AddBlockSheetProbe::rowFields(sheet).last()->editor(), Qt::Key_Return);
        QCOMPARE(fake->mutations().size(), 1);
        const QJsonObject args = QJsonDocument::fromJson(fake->mutations().last().argsJson).object();
        // Only the filled row becomes an item: twenty rows with one filled send exactly one
        // action.
        QCOMPARE(args.value("content").toObject().value("items").toArray().size(), 1);
        QCOMPARE(args.value("content").toObject().value("items").toArray().at(0).toObject().value("text"),
            QJsonValue(QStringLiteral("Pack the banner")));
        // Once the server resolves it, the host's modal closes.
        fake->resolveNext();
        QTRY_COMPARE(router.modal(), std::nullopt);
    }

    // The menu button lists 3 kinds for an editor and 4 once the room says host. It is soft and
    // compact, and named by its text. It uses the shared objects without a fake backend.
    void theButtonOpensTheKindsMenu()
    {
        TestObjects own;
        Router router;
        Objects objects = sharedObjects(own);
        objects.router = router;
        QWidget window;
        window.resize(400, 300);
        auto *button = new AddBlockMenu(
            JSON::parse(R"({"currentUserRole":"editor"})").value(), kIdea, objects, &window);
        button->move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->text(), Prefs::shared()->copy()[u"ui.inserter.title"]);
        QCOMPARE(button->accessibleName(), button->text());
        QCOMPARE(button->kind(), TarnuButton::Kind::soft);
        QVERIFY(button->compact());
        QCOMPARE(button->items().size(), 3);
        button->setRoom(JSON::parse(R"({"currentUserRole":"host"})").value());
        QCOMPARE(button->items().size(), 4);
        button->click();
        QVERIFY(MenuController::isOpen());
        // Closes without animation, then steps motion, so no open menu carries into a later case.
        MenuController::shared()->close(Animate::No);
        Stepping::advanceMotion(1);
    }
};

QTEST_MAIN(AddBlockSheetTest)
#include "tst_addblocksheet.moc"
