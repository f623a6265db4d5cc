// The software-update message as a user meets it while typing: it blocks no window, takes the
// keyboard from nobody, starts nothing from Space, Return or letters, and answers once, by a
// click, Escape or its close button.
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

#include "Kit/KitFixture.h"
#include "Support/SteppedClock.h"
#include "Support/UserInput.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Updates/UpdatePromptWindow.h"

using namespace tarnu;

Q_DECLARE_METATYPE(tarnu::UpdatePrompt::Choice)

namespace {

UpdatePrompt offer(bool asked, bool arabic = false)
{
    UpdatePrompt prompt;
    prompt.title = arabic ? QStringLiteral("يتوفر تحديث") : QStringLiteral("An update is available");
    prompt.text = arabic ? QStringLiteral("الإصدار 2.0 متاح، ولديك 1.0.")
                         : QStringLiteral("Tarnu 2.0 is out; you have 1.0.");
    prompt.rightToLeft = arabic;
    prompt.asked = asked;
    prompt.dismissLabel = arabic ? QStringLiteral("لاحقًا") : QStringLiteral("Later");
    prompt.downloadLabel = arabic ? QStringLiteral("تنزيل") : QStringLiteral("Download");
    prompt.releaseNotesLabel = arabic ? QStringLiteral("ملاحظات الإصدار") : QStringLiteral("Release notes");
    return prompt;
}

// The main window as the user has it: a comment being typed, and a button beside it.
struct Main {
    QWidget window;
    TarnuField *field;
    QPushButton *button;
    int clicks = 0;
    Main()
    {
        auto *column = new QVBoxLayout(&window);
        field = new TarnuField(QStringLiteral("Comment"), {.height = 36}, FocusLink::none());
        button = new QPushButton(QStringLiteral("Other"));
        column->addWidget(field);
        column->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.resize(600, 300);
    }
    bool open()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

// The automatic check's offer of 2.4.0 to an install of 2.3.0, worded by the updater in
// `language`, and able to reword itself as the updater's messages are.
UpdatePrompt composedOffer(const QString &language)
{
    UpdateCheckResult result;
    result.kind = UpdateCheckResult::Kind::available;
    AppcastItem item;
    item.displayVersion = QStringLiteral("2.4.0");
    item.releaseNotesUrl = QUrl(QStringLiteral("https://example.org/notes"));
    result.item = item;
    UpdatePrompt prompt = promptFor(result, QStringLiteral("2.3.0"), language);
    prompt.inLanguage = [result](const QString &l) { return promptFor(result, QStringLiteral("2.3.0"), l); };
    return prompt;
}

bool hasFormatMarks(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x2066 && c.unicode() <= 0x2069)
            || (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || c.unicode() == 0x200E
            || c.unicode() == 0x200F;
    });
}

UpdatePromptWindow *shownPrompt()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<UpdatePromptWindow *>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

} // namespace

class UpdatePromptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    void cleanup()
    {
        if (UpdatePromptWindow *p = shownPrompt())
            p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The automatic check's message arrives while the user types a comment: the typing goes on
    // into the comment, the main window keeps its clicks, and nothing is downloaded.
    void aMessageThatComesOnItsOwnTakesNothingFromTheUser()
    {
        Main main;
        QVERIFY(main.open());
        QTest::mouseClick(main.field->editor(), Qt::LeftButton, {}, main.field->editor()->rect().center());
        test::typeText(&main.window, QStringLiteral("Hello"));

        QList<UpdatePrompt::Choice> answers;
        UpdatePromptWindow::present(offer(false), [&](UpdatePrompt::Choice c) { answers << c; });
        UpdatePromptWindow *prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), &main.window);
        QCOMPARE(QApplication::focusWidget(), main.field->editor());

        test::typeText(&main.window, QStringLiteral(" there"));
        test::pressKey(&main.window, Qt::Key_Space);
        test::pressKey(&main.window, Qt::Key_Return);
        QCOMPARE(main.field->text(), QStringLiteral("Hello there "));
        QTest::mouseClick(main.button, Qt::LeftButton);
        QCOMPARE(main.clicks, 1);
        QVERIFY(answers.isEmpty());
        QVERIFY(prompt->isVisible());

        // Later the user turns to the message from the keyboard (the desktop's window switcher):
        // it takes the keyboard then, on no button, and keys start nothing; a click on Download
        // does.
        QTRY_VERIFY(!prompt->appearing());
        prompt->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), prompt);
        QCOMPARE(QApplication::focusWidget(), prompt);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_D, Qt::Key_L})
            QTest::keyClick(prompt->windowHandle(), key);
        QVERIFY(answers.isEmpty());
        QTest::mouseClick(prompt->downloadButton(), Qt::LeftButton);
        QCOMPARE(answers, QList<UpdatePrompt::Choice> {UpdatePrompt::Choice::download});
        QTRY_VERIFY(!shownPrompt());
    }

    // A message the user asked for takes the keyboard onto itself, on no button: Space starts
    // nothing, Tab reaches the buttons, and Escape dismisses.
    void aMessageTheUserAskedForWaitsForAChoice()
    {
        Main main;
        QVERIFY(main.open());
        QList<UpdatePrompt::Choice> answers;
        UpdatePromptWindow::present(offer(true), [&](UpdatePrompt::Choice c) { answers << c; });
        UpdatePromptWindow *prompt = shownPrompt();
        QVERIFY(prompt);
        // The message belongs to the main window: Qt counts it active with its owner already, so
        // wait for the application's own active window.
        QTRY_COMPARE(QApplication::activeWindow(), prompt);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(QApplication::focusWidget(), prompt);
        QTest::keyClick(prompt->windowHandle(), Qt::Key_Space);
        QTest::keyClick(prompt->windowHandle(), Qt::Key_Return);
        QVERIFY(answers.isEmpty());
        QTest::keyClick(prompt->windowHandle(), Qt::Key_Tab);
        QVERIFY(qobject_cast<QAbstractButton *>(QApplication::focusWidget()));
        QTest::keyClick(prompt->windowHandle(), Qt::Key_Escape);
        QCOMPARE(answers, QList<UpdatePrompt::Choice> {UpdatePrompt::Choice::dismiss});
        QTRY_VERIFY(!shownPrompt());
    }

    // The language switched while the message is open: it is worded anew in the new language and
    // laid out in its direction, both ways; readers get it without the isolates around versions.
    void theMessageFollowsTheLanguage()
    {
        test::setArabic(false);
        Main main;
        QVERIFY(main.open());
        QList<UpdatePrompt::Choice> answers;
        UpdatePromptWindow::present(
            composedOffer(QStringLiteral("en")), [&](UpdatePrompt::Choice c) { answers << c; });
        UpdatePromptWindow *prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        const auto check = [&](const QString &language, Qt::LayoutDirection direction) {
            const UpdatePrompt want = composedOffer(language);
            QCOMPARE(prompt->layoutDirection(), direction);
            QCOMPARE(prompt->dialog()->titleView()->text(), want.title);
            QCOMPARE(prompt->textView()->text(), want.text);
            QCOMPARE(prompt->downloadButton()->text(), want.downloadLabel);
            QCOMPARE(prompt->dismissButton()->text(), want.dismissLabel);
            QCOMPARE(prompt->releaseNotesButton()->text(), want.releaseNotesLabel);
            QCOMPARE(prompt->textView()->layoutDirection(), direction);
            // On screen the versions are isolated; readers get the sentence without the marks.
            QVERIFY(hasFormatMarks(prompt->textView()->text()));
            QVERIFY(!hasFormatMarks(prompt->accessibleDescription()));
            QVERIFY(!hasFormatMarks(prompt->accessibleName()));
            QVERIFY(prompt->accessibleDescription().contains(QStringLiteral("2.4.0")));
        };
        check(QStringLiteral("en"), Qt::LeftToRight);
        test::setArabic(true);
        Appearance::shared()->apply();
        check(QStringLiteral("ar"), Qt::RightToLeft);
        test::setArabic(false);
        Appearance::shared()->apply();
        check(QStringLiteral("en"), Qt::LeftToRight);
        // Switching answers nothing.
        QVERIFY(answers.isEmpty());
        QTest::mouseClick(prompt->dismissButton(), Qt::LeftButton);
        QCOMPARE(answers, QList<UpdatePrompt::Choice> {UpdatePrompt::Choice::dismiss});
    }

    void eachWayOutAnswersOnce_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<UpdatePrompt::Choice>("choice");
        QTest::newRow("later") << 0 << UpdatePrompt::Choice::dismiss;
        QTest::newRow("release notes") << 1 << UpdatePrompt::Choice::releaseNotes;
        QTest::newRow("close button") << 2 << UpdatePrompt::Choice::dismiss;
        QTest::newRow("window closed") << 3 << UpdatePrompt::Choice::dismiss;
    }

    void eachWayOutAnswersOnce()
    {
        QFETCH(int, way);
        QFETCH(UpdatePrompt::Choice, choice);
        QList<UpdatePrompt::Choice> answers;
        UpdatePromptWindow::present(
            offer(false, way % 2 == 1), [&](UpdatePrompt::Choice c) { answers << c; });
        UpdatePromptWindow *prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        switch (way) {
        case 0:
            QTest::mouseClick(prompt->dismissButton(), Qt::LeftButton);
            break;
        case 1:
            QTest::mouseClick(prompt->releaseNotesButton(), Qt::LeftButton);
            break;
        case 2:
            QTest::mouseClick(prompt->dialog()->closeButton(), Qt::LeftButton);
            break;
        default:
            prompt->close();
            break;
        }
        QCOMPARE(answers, QList<UpdatePrompt::Choice> {choice});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(answers.size(), 1);
        QVERIFY(!shownPrompt());
    }
};

QTEST_MAIN(UpdatePromptTest)
#include "tst_updateprompt.moc"
