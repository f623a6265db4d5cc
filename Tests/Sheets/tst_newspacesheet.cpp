// The new-space sheet: the arguments it sends, the template list from the copy, Return and the
// busy state, the error line, and what a success closes and opens.
#include "Support/NewSpaceSheetProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QtTest>

using namespace tarnu;

namespace {

// Members are destroyed in reverse order, so the sheet, declared last, goes first, before the
// toasts, router, fake and objects it points into.
struct Rig {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    // A create failing after its sheet has gone shows a toast: each test has its own.
    Toasts toasts;
    std::unique_ptr<NewSpaceSheet> sheet;

    Rig()
    {
        // The router already shows the new-space modal before the sheet is built, so tests can
        // check whether success or cancel clears it.
        router.setModal(Modal::newSpace());
        sheet = std::make_unique<NewSpaceSheet>(own.objects(
            {.router = &router, .prefs = Prefs::shared(), .toasts = &toasts, .backend = fake.backend()}));
        sheet->show();
    }

    // Sets the field's text directly, without key events.
    void type(const QString &text) { NewSpaceSheetProbe::topicField(sheet.get())->setText(text); }
    void pressReturn()
    {
        // Return goes to the field's inner editor, where a real key press lands.
        QTest::keyClick(NewSpaceSheetProbe::topicField(sheet.get())->editor(), Qt::Key_Return);
    }
};

Copy copyWith(const QByteArray &templates)
{
    // Builds an English copy with only a "templates" entry, e.g. copyWith("{}") yields
    // {"templates":{}}, an object rather than a list, which templates() turns into no templates.
    return Copy(QStringLiteral("en"), QByteArray(R"({"templates":)") + templates + "}");
}

} // namespace

class NewSpaceSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        test::setArabic(false);
    }

    void init() { Stepping::stepMotion(true); }
    // Resets the language, since thePlaceholderFollowsTheLanguage switches to Arabic.
    void cleanup() { test::setArabic(false); }

    void argumentsTrimTheTopicAndNameTheLanguage_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("expected");
        // An empty or all-blank topic leaves the "topic" key out; "  Q3 plan \n" becomes "Q3
        // plan"; a stored "fr" falls back to "en". QJsonObject keeps keys sorted, so the compact
        // text is always locale, templateId, topic.
        QTest::newRow("empty") << ""
                               << "en" << QByteArray(R"({"locale":"en","templateId":"retro"})");
        QTest::newRow("blanks only") << " \t\n "
                                     << "en" << QByteArray(R"({"locale":"en","templateId":"retro"})");
        QTest::newRow("trimmed") << "  Q3 plan \n"
                                 << "en"
                                 << QByteArray(R"({"locale":"en","templateId":"retro","topic":"Q3 plan"})");
        QTest::newRow("arabic") << "خطة"
                                << "ar"
                                << QByteArray(R"({"locale":"ar","templateId":"retro","topic":"خطة"})");
        QTest::newRow("other stored value") << ""
                                            << "fr" << QByteArray(R"({"locale":"en","templateId":"retro"})");
    }

    void argumentsTrimTheTopicAndNameTheLanguage()
    {
        QFETCH(QString, topic);
        QFETCH(QString, locale);
        QFETCH(QByteArray, expected);
        const Args args = NewSpaceSheet::createArgs(topic, QStringLiteral("retro"), locale);
        QJsonObject json;
        for (auto it = args.begin(); it != args.end(); ++it)
            json.insert(it.key(), std::get<QString>(it.value().value()));
        QCOMPARE(QJsonDocument(json).toJson(QJsonDocument::Compact), expected);
    }

    void templatesComeFromTheCopyRecords()
    {
        const QList<NewSpaceSheet::Template> list = NewSpaceSheet::templates(copyWith(
            R"([{"id":"retro","name":"Retro","description":"Look back"},{"name":"No id"},{"id":7,"name":"Number"}])"));
        // All three records are kept, in order.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0), (NewSpaceSheet::Template {"retro", "Retro", "Look back"}));
        // A record without a text id is the blank template.
        QCOMPARE(list.at(1), (NewSpaceSheet::Template {"blank", "No id", ""}));
        // A numeric id (7) is not a text id, so it also becomes blank.
        QCOMPARE(list.at(2).id, QStringLiteral("blank"));
        QVERIFY(NewSpaceSheet::templates(copyWith("{}")).isEmpty());
        // The bundled copy offers the blank template first.
        QCOMPARE(NewSpaceSheet::templates(Prefs::shared()->copy()).first().id, QStringLiteral("blank"));
    }

    void opensOnBlankWithTheTopicFocused()
    {
        Rig rig;
        QVERIFY(QTest::qWaitForWindowExposed(rig.sheet.get()));
        QCOMPARE(rig.sheet->chosenTemplate(), QStringLiteral("blank"));
        const QList<TemplateRow *> rows = NewSpaceSheetProbe::templateRows(rig.sheet.get());
        // Guards the at(1) calls below.
        QVERIFY(rows.size() >= 2);
        QVERIFY(rows.first()->chosen());
        QVERIFY(!rows.at(1)->chosen());
        // Focus arrives through the event loop after show, hence QTRY.
        QTRY_VERIFY(NewSpaceSheetProbe::topicField(rig.sheet.get())->isFocused());

        rows.at(1)->click();
        QVERIFY(rows.at(1)->chosen());
        QVERIFY(rows.at(1)->isChecked());
        QVERIFY(!rows.first()->chosen());
        // The second row maps to the bundled copy's second template, so row order follows the
        // copy.
        QCOMPARE(rig.sheet->chosenTemplate(), NewSpaceSheet::templates(Prefs::shared()->copy()).at(1).id);
    }

    void thePlaceholderFollowsTheLanguage()
    {
        Rig rig;
        const auto shown = [&rig] {
            return NewSpaceSheetProbe::topicField(rig.sheet.get())
                ->editor()
                ->property("placeholderText")
                .toString();
        };
        QCOMPARE(shown(), Prefs::shared()->copy()[u"t.spaceTemplates.topicPlaceholder"]);
        test::setArabic(true);
        // The same field, read after the switch, shows the Arabic placeholder and no longer the
        // English one; the shown sheet follows the language change.
        QCOMPARE(shown(), Prefs::copyFor(QStringLiteral("ar"))[u"t.spaceTemplates.topicPlaceholder"]);
        QVERIFY(shown() != Prefs::copyFor(QStringLiteral("en"))[u"t.spaceTemplates.topicPlaceholder"]);
    }

    void returnCreatesOnceWhileBusy()
    {
        Rig rig;
        rig.pressReturn();
        QCOMPARE(rig.fake->mutations().size(), 1);
        QCOMPARE(rig.fake->mutations().first().name, QStringLiteral("hub:createSpace"));
        // A bare Return sends the blank template and no topic key.
        QCOMPARE(
            rig.fake->mutations().first().argsJson, QByteArray(R"({"locale":"en","templateId":"blank"})"));
        // The fake never answers here, so the sheet stays busy for the rest of the test.
        QVERIFY(rig.sheet->busy());
        QVERIFY(!NewSpaceSheetProbe::createButton(rig.sheet.get())->isEnabled());
        QCOMPARE(NewSpaceSheetProbe::createButton(rig.sheet.get())->text(),
            Prefs::shared()->copy()[u"t.spaceTemplates.creating"]);
        rig.pressReturn();
        rig.sheet->create();
        // Neither a second Return nor a direct create() sends anything while busy.
        QCOMPARE(rig.fake->mutations().size(), 1);
    }

    void failureShowsTheLineAndTheNextCreateClearsIt()
    {
        Rig rig;
        rig.type(QStringLiteral("  Offsite "));
        NewSpaceSheetProbe::createButton(rig.sheet.get())->click();
        rig.fake->failNext();
        // Busy clears once the failure arrives, which happens through the event loop.
        QTRY_VERIFY(!rig.sheet->busy());
        const QString failed = Prefs::shared()->copy()[u"t.spaceTemplates.createFailed"];
        QCOMPARE(rig.sheet->error(), std::optional<QString>(failed));
        QVERIFY(NewSpaceSheetProbe::errorLabel(rig.sheet.get())->isVisible());
        QCOMPARE(NewSpaceSheetProbe::errorLabel(rig.sheet.get())->text(), failed);
        QCOMPARE(NewSpaceSheetProbe::createButton(rig.sheet.get())->text(),
            Prefs::shared()->copy()[u"t.spaceTemplates.create"]);
        QVERIFY(NewSpaceSheetProbe::createButton(rig.sheet.get())->isEnabled());
        // The input stays; the sheet stays; no toast.
        QCOMPARE(rig.sheet->topic(), QStringLiteral("  Offsite "));
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::newSpace()));
        // The sheet is still open, so its error line shows instead of a toast.
        QVERIFY(!rig.toasts.current());

        NewSpaceSheetProbe::createButton(rig.sheet.get())->click();
        // The error clears as soon as the next create starts, before any answer.
        QVERIFY(!rig.sheet->error());
        QVERIFY(!NewSpaceSheetProbe::errorLabel(rig.sheet.get())->isVisible());
        QCOMPARE(rig.fake->mutations().last().argsJson,
            QByteArray(R"({"locale":"en","templateId":"blank","topic":"Offsite"})"));
    }

    void withoutAClientTheLineShows()
    {
        Rig rig;
        rig.fake.disconnect();
        rig.sheet->create();
        // Without a client the error still comes, through the event loop, and the sheet does not
        // stay busy.
        QTRY_VERIFY(rig.sheet->error());
        QVERIFY(!rig.sheet->busy());
    }

    void successClosesTheSheetAndOpensTheSpace()
    {
        Rig rig;
        rig.router.setFocusIdea(QStringLiteral("stale"));
        rig.sheet->create();
        // The answer carries the new space's id.
        rig.fake->resolveNext(JSON("sp_new"));
        QTRY_COMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("sp_new")));
        QCOMPARE(rig.router.modal(), std::nullopt);
        // The stale focused idea set above is cleared as well.
        QCOMPARE(rig.router.focusIdea(), std::nullopt);
    }

    void lateSuccessLeavesAnotherModalAlone_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::newRow("palette opened meanwhile") << false;
        QTest::newRow("closed and a new sheet opened") << true;
    }

    void lateSuccessLeavesAnotherModalAlone()
    {
        QFETCH(bool, reopened);
        Rig rig;
        rig.sheet->create();
        if (reopened) {
            rig.router.setModal(std::nullopt);
            // In this row the sheet that sent the create is destroyed before the answer comes.
            rig.sheet.reset();
            rig.router.setModal(Modal::newSpace());
        } else {
            rig.router.setModal(Modal::palette());
        }
        // Taken after the change, so the answer must leave this modal exactly as it is.
        const std::optional<Modal> now = rig.router.modal();
        rig.fake->resolveNext(JSON("sp_new"));
        // The new space still opens, but what shows now stays.
        QTRY_COMPARE(rig.router.selection(), std::optional<Destination>(Destination::space("sp_new")));
        QCOMPARE(rig.router.modal(), now);
    }

    void cancelClosesWithoutCreating()
    {
        Rig rig;
        NewSpaceSheetProbe::cancelButton(rig.sheet.get())->click();
        QCOMPARE(rig.router.modal(), std::nullopt);
        // Cancel sends nothing.
        QVERIFY(rig.fake->mutations().isEmpty());
    }
};

QTEST_MAIN(NewSpaceSheetTest)
#include "tst_newspacesheet.moc"
