// A sheet over the window as a user meets it with the keyboard and the mouse: Tab and Shift+Tab
// go round the sheet in reading order and never out, clicks from field to field keep what is
// typed, rows added later read in their place, nothing behind the scrim takes the keyboard or
// reaches screen readers, and the window coming back leaves the focus where it was.
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/AddBlockSheetProbe.h"
#include "Support/NewSpaceSheetProbe.h"
#include "Support/ScreenReader.h"
#include "Support/SharedObjects.h"
#include "Support/ShowActive.h"
#include "Support/SteppedClock.h"
#include "Support/UserInput.h"
#include "Support/Waits.h"
#include "Tarnu/AddBlock/AddBlockSheet.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Controls/FocusLink.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"
#include "Tarnu/Shell/ModalHost.h"

using namespace tarnu;

Q_DECLARE_METATYPE(tarnu::NewBlockKind)

namespace {

// A window like the main one: a column of buttons and a field behind the host, which covers it.
struct Window {
    TestObjects own;
    Router router;
    QWidget window;
    QPushButton *sidebarRow;
    TarnuField *composer;
    ModalHost *host;

    Window()
    {
        window.resize(1180, 780);
        sidebarRow = new QPushButton(QStringLiteral("Space"), &window);
        sidebarRow->setGeometry(10, 60, 200, 30);
        sidebarRow->setFocusPolicy(Qt::StrongFocus);
        composer = new TarnuField(QStringLiteral("Comment"), {.height = 36}, FocusLink::none(), {}, &window);
        composer->setGeometry(300, 600, 600, 36);
        Objects objects = sharedObjects(own);
        objects.router = router;
        host = new ModalHost(&window, objects);
    }
    bool open(NewBlockKind kind)
    {
        if (!test::showActive(window))
            return false;
        router.setModal(Modal::addBlock(kind, QStringLiteral("idea-1")));
        Stepping::advanceMotion(1);
        return QTest::qWaitFor([&] {
            return sheet()
                && QApplication::focusWidget() == AddBlockSheetProbe::firstField(sheet())->editor();
        });
    }
    AddBlockSheet *sheet() const { return qobject_cast<AddBlockSheet *>(host->sheet()); }
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    void type(const QString &text) { test::typeText(&window, text); }
    QWidget *tab(bool forward = true)
    {
        test::pressKey(
            &window, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        return QApplication::focusWidget();
    }
};

// Every widget screen readers can reach from `root` by walking its children.
void reachable(QAccessibleInterface *root, QSet<QObject *> &seen)
{
    if (!root || seen.contains(root->object()))
        return;
    seen.insert(root->object());
    for (int i = 0; i < root->childCount(); ++i)
        reachable(root->child(i), seen);
}

QSet<QObject *> readerTree(QWidget *window)
{
    QSet<QObject *> seen;
    reachable(QAccessible::queryAccessibleInterface(window), seen);
    return seen;
}

} // namespace

class SheetKeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        Fonts::registerFonts();
        Prefs::shared()->setTheme(QStringLiteral("light"));
    }

    void init()
    {
        Stepping::stepMotion(true);
        test::setArabic(false);
    }

    void tabGoesRoundTheSheetInReadingOrder_data()
    {
        QTest::addColumn<NewBlockKind>("kind");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("poll, en") << NewBlockKind::poll << false;
        QTest::newRow("poll, ar") << NewBlockKind::poll << true;
        QTest::newRow("checklist, en") << NewBlockKind::checklist << false;
        QTest::newRow("checklist, ar") << NewBlockKind::checklist << true;
        QTest::newRow("decision, en") << NewBlockKind::highlight << false;
        QTest::newRow("link, ar") << NewBlockKind::link << true;
    }

    // Fields, rows in order, the add-row button after the rows, Cancel, Add, then round through
    // the close button in the header; Shift+Tab walks the same ring backwards. Nothing behind
    // the scrim is ever reached.
    void tabGoesRoundTheSheetInReadingOrder()
    {
        QFETCH(NewBlockKind, kind);
        QFETCH(bool, arabic);
        test::setArabic(arabic);
        Window w;
        QVERIFY(w.open(kind));
        AddBlockSheet *sheet = w.sheet();
        // Filled as a user fills it, so that Add is enabled and a stop too.
        QList<QWidget *> ring;
        if (TarnuField *second = kind == NewBlockKind::link ? AddBlockSheetProbe::titleField(sheet)
                                                            : AddBlockSheetProbe::detailField(sheet)) {
            w.type(kind == NewBlockKind::link ? QStringLiteral("example.org") : QStringLiteral("Ship it"));
            w.click(second->editor());
            w.type(QStringLiteral("Because"));
            ring << second->editor();
        } else {
            w.type(QStringLiteral("Lunch"));
            w.click(AddBlockSheetProbe::rowFields(sheet).at(0)->editor());
            w.type(QStringLiteral("Tacos"));
            w.click(AddBlockSheetProbe::rowFields(sheet).at(1)->editor());
            w.type(QStringLiteral("Soup"));
            ring << AddBlockSheetProbe::rowFields(sheet).at(0)->editor()
                 << AddBlockSheetProbe::rowFields(sheet).at(1)->editor()
                 << AddBlockSheetProbe::addRowButton(sheet);
        }
        QVERIFY(AddBlockSheetProbe::addButton(sheet)->isEnabled());
        w.click(AddBlockSheetProbe::firstField(sheet)->editor());

        ring << AddBlockSheetProbe::cancelButton(sheet) << AddBlockSheetProbe::addButton(sheet)
             << AddBlockSheetProbe::dialog(sheet)->closeButton()
             << AddBlockSheetProbe::firstField(sheet)->editor();
        for (QWidget *expected : ring)
            QCOMPARE(w.tab(), expected);
        for (qsizetype i = ring.size() - 2; i >= 0; --i)
            QCOMPARE(w.tab(false), ring.at(i));
        QCOMPARE(w.tab(false), AddBlockSheetProbe::firstField(sheet)->editor());
        QCOMPARE(w.tab(false), AddBlockSheetProbe::dialog(sheet)->closeButton());

        // However long the user presses, the keyboard stays in the sheet.
        for (int i = 0; i < 30; ++i)
            QVERIFY(sheet->isAncestorOf(w.tab(i % 3 != 0)));
        QVERIFY(!AddBlockSheetProbe::firstField(sheet)->text().isEmpty());
    }

    // Typing after a Tab lands in the next row: no word is lost and no button pressed.
    void typingAfterATabLandsInTheNextRow()
    {
        Window w;
        QVERIFY(w.open(NewBlockKind::checklist));
        AddBlockSheet *sheet = w.sheet();
        w.type(QStringLiteral("Plan"));
        w.tab();
        w.type(QStringLiteral("Book the room"));
        QCOMPARE(AddBlockSheetProbe::titleField(sheet)->text(), QStringLiteral("Plan"));
        QCOMPARE(AddBlockSheetProbe::rowFields(sheet).size(), 2);
        QCOMPARE(AddBlockSheetProbe::rowFields(sheet).at(0)->text(), QStringLiteral("Book the room"));
        QCOMPARE(AddBlockSheetProbe::rowFields(sheet).at(1)->text(), QString());
    }

    // Every click from one field to another takes the keyboard there, the first time.
    void clickingFromFieldToFieldKeepsWhatIsTyped()
    {
        Window w;
        QVERIFY(w.open(NewBlockKind::poll));
        AddBlockSheet *sheet = w.sheet();
        TarnuField *question = AddBlockSheetProbe::firstField(sheet);
        TarnuField *one = AddBlockSheetProbe::rowFields(sheet).at(0);
        TarnuField *two = AddBlockSheetProbe::rowFields(sheet).at(1);
        const QList<std::pair<TarnuField *, QString>> steps {{question, "Q"}, {one, "A"}, {question, "u"},
            {two, "B"}, {one, "a"}, {two, "b"}, {question, "?"}};
        for (const auto &[field, text] : steps) {
            w.click(field->editor());
            QCOMPARE(QApplication::focusWidget(), field->editor());
            QVERIFY(field->isFocused());
            w.type(text);
        }
        QCOMPARE(question->text(), QStringLiteral("Qu?"));
        QCOMPARE(one->text(), QStringLiteral("Aa"));
        QCOMPARE(two->text(), QStringLiteral("Bb"));
        // One field looks focused at a time: the one with the keyboard.
        QVERIFY(question->isFocused() && !one->isFocused() && !two->isFocused());
    }

    // A row added later reads where it stands: after the rows before it, before the add button.
    void aRowAddedLaterReadsInItsPlace()
    {
        Window w;
        QVERIFY(w.open(NewBlockKind::poll));
        AddBlockSheet *sheet = w.sheet();
        w.click(AddBlockSheetProbe::addRowButton(sheet));
        QCOMPARE(AddBlockSheetProbe::rowFields(sheet).size(), 3);
        TarnuField *third = AddBlockSheetProbe::rowFields(sheet).at(2);
        QCOMPARE(QApplication::focusWidget(), third->editor());
        w.type(QStringLiteral("Curry"));
        QCOMPARE(third->text(), QStringLiteral("Curry"));
        QCOMPARE(w.tab(), AddBlockSheetProbe::addRowButton(sheet));
        QCOMPARE(w.tab(false), third->editor());
        QCOMPARE(w.tab(false), AddBlockSheetProbe::rowFields(sheet).at(1)->editor());
    }

    // While the sheet is open, what lies behind it neither takes the keyboard nor reaches screen
    // readers; once it closes, both come back.
    void nothingBehindTheScrimTakesTheKeyboardOrReachesReaders()
    {
        Window w;
        QVERIFY(w.open(NewBlockKind::poll));
        AddBlockSheet *sheet = w.sheet();
        w.click(AddBlockSheetProbe::rowFields(sheet).at(1)->editor());

        // Something behind asks for the keyboard (a live update, a screen that was waiting).
        w.composer->editor()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), AddBlockSheetProbe::rowFields(sheet).at(1)->editor());
        w.sidebarRow->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), AddBlockSheetProbe::rowFields(sheet).at(1)->editor());
        w.type(QStringLiteral("Soup"));
        QCOMPARE(AddBlockSheetProbe::rowFields(sheet).at(1)->text(), QStringLiteral("Soup"));

        QSet<QObject *> tree = readerTree(&w.window);
        QVERIFY(tree.contains(AddBlockSheetProbe::firstField(sheet)));
        QVERIFY(tree.contains(AddBlockSheetProbe::addButton(sheet)));
        QVERIFY(!tree.contains(w.sidebarRow));
        QVERIFY(!tree.contains(w.composer));

        test::pressKey(&w.window, Qt::Key_Escape);
        Stepping::advanceMotion(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tree = readerTree(&w.window);
        QVERIFY(tree.contains(w.sidebarRow));
        QVERIFY(tree.contains(w.composer));
        w.sidebarRow->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), w.sidebarRow);
    }

    // The window shown again (restored after it was minimised) leaves the focus in the row the
    // user was in.
    void showingAgainKeepsTheFocusWhereItWas()
    {
        Window w;
        QVERIFY(w.open(NewBlockKind::poll));
        AddBlockSheet *sheet = w.sheet();
        TarnuField *two = AddBlockSheetProbe::rowFields(sheet).at(1);
        w.click(two->editor());
        w.type(QStringLiteral("Soup"));
        w.window.hide();
        QVERIFY(test::showActive(w.window));
        QApplication::setActiveWindow(&w.window);
        QTRY_VERIFY(w.window.isActiveWindow());
        test::runQueuedWork();
        QCOMPARE(
            AddBlockSheetProbe::focusState(sheet)->value(), std::optional<int>(AddBlockSheet::kRowFocus + 1));
        QTRY_COMPARE(QApplication::focusWidget(), two->editor());
        w.type(QStringLiteral("!"));
        QCOMPARE(two->text(), QStringLiteral("Soup!"));
        QCOMPARE(AddBlockSheetProbe::firstField(sheet)->text(), QString());
    }

    // The same for the new-space sheet: the user tabbed on from the topic field, and the window
    // comes back with the keyboard where they left it.
    void theNewSpaceSheetShownAgainKeepsTheFocusToo()
    {
        Window w;
        QVERIFY(test::showActive(w.window));
        w.router.setModal(Modal::newSpace());
        Stepping::advanceMotion(1);
        NewSpaceSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = qobject_cast<NewSpaceSheet *>(w.host->sheet()))
            && QApplication::focusWidget() == NewSpaceSheetProbe::topicField(sheet)->editor());
        QWidget *next = w.tab();
        QVERIFY(next != NewSpaceSheetProbe::topicField(sheet)->editor());
        QVERIFY(sheet->isAncestorOf(next));
        w.window.hide();
        QVERIFY(test::showActive(w.window));
        QApplication::setActiveWindow(&w.window);
        QTRY_VERIFY(w.window.isActiveWindow());
        test::runQueuedWork();
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
};

QTEST_MAIN(SheetKeyboardTest)
#include "tst_sheetkeyboard.moc"
