// Windows as a desktop stacks them, on a real X display of the suite's own: once with no window
// manager, once under openbox (when it is installed). The automatic check's message comes above
// the main window without taking the keyboard from the field being typed in, and stays above when
// the user clicks the main window, and waits while a sheet is open; the settings window comes over
// the main window, to the front each time it is opened, also when it was left behind it.
//
// The suite starts its own Xvfb display, then runs its cases in a child process per desktop, so
// that the window manager is there before the client connects, as on a real desktop.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#include "Kit/KitFixture.h"
#include "Support/PrivateDisplay.h"
#include "Support/SessionRig.h"
#include "Support/SteppedClock.h"
#include "Support/UserInput.h"
#include "Support/Waits.h"
#include "Tarnu/App/TarnuApp.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Commands/OpenSettings.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Updates/UpdatePromptWindow.h"
#include "Tarnu/Updates/Updates.h"

using namespace tarnu;

namespace {

constexpr const char *kDesktopVar = "TARNU_STACKING_DESKTOP";

UpdatePrompt offer(bool asked)
{
    UpdatePrompt prompt;
    prompt.title = QStringLiteral("A new version of Tarnu is available");
    prompt.text = QStringLiteral("Tarnu 2.0 is available — you have 1.0. Download it now?");
    prompt.asked = asked;
    prompt.dismissLabel = QStringLiteral("Later");
    prompt.downloadLabel = QStringLiteral("Download");
    return prompt;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The client windows bottom to top as the window manager stacks them.
QList<WId> managedStacking()
{
    const QString out = run(
        QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> ids;
    const qsizetype hash = out.indexOf(u'#');
    if (hash < 0)
        return ids;
    for (const QString &part : out.mid(hash + 1).split(u',', Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// Whether `window` shows on the screen where it overlaps `under`: the screen there reads as the
// window draws itself. Holds without a window manager too.
bool showsAbove(QWidget *window, QWidget *under)
{
    const QRect mine(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect theirs(under->mapToGlobal(QPoint(0, 0)), under->size());
    const QRect both = mine.intersected(theirs);
    if (both.width() < 40 || both.height() < 40)
        return false;
    const QImage screen = window->screen()
                              ->grabWindow(0, both.x(), both.y(), both.width(), both.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage own = window->grab(QRect(both.topLeft() - mine.topLeft(), both.size()))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32)
                           .scaled(screen.size());
    qsizetype differing = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb a = screen.pixel(x, y);
            const QRgb b = own.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                > 48)
                ++differing;
        }
    }
    return differing * 50 < qsizetype(screen.width()) * screen.height();
}

// Stacked above `under` by the window manager, when there is one, and seen above it on screen.
bool above(QWidget *window, QWidget *under)
{
    if (!showsAbove(window, under))
        return false;
    if (qEnvironmentVariable(kDesktopVar) != u"openbox")
        return true;
    const QList<WId> order = managedStacking();
    const qsizetype mine = order.indexOf(window->winId());
    const qsizetype theirs = order.indexOf(under->winId());
    return mine >= 0 && theirs >= 0 && mine > theirs;
}

// Sees a button come up anywhere in the client.
class ReleaseWatch final : public QObject {
public:
    bool released = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            released = true;
        return false;
    }
};

// A real click through the X server, which the window manager sees (it raises what is clicked).
// Returns once the click has come through to the client: the window manager has handled it by
// then. False when it never comes.
bool desktopClick(QWidget *window, QPoint local)
{
    ReleaseWatch watch;
    qApp->installEventFilter(&watch);
    const QPoint at = window->mapToGlobal(local);
    QProcess::execute(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1")});
    const bool came = QTest::qWaitFor([&watch] { return watch.released; }, test::kWaitMs);
    qApp->removeEventFilter(&watch);
    test::runQueuedWork();
    return came;
}

struct App {
    QTemporaryDir dir;
    test::SessionRig session;
    Prefs prefs {QStringList {QStringLiteral("en")}};
    Router router;
    std::unique_ptr<Updates> updates;
    TarnuField *field = nullptr;
    std::unique_ptr<TarnuApp> app;

    App()
    {
        prefs.setLocale(QStringLiteral("en"));
        Updater::Options options;
        options.settingsPath = dir.filePath(QStringLiteral("updates.ini"));
        options.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
        updates = std::make_unique<Updates>([] { return BundleInfo {}; }, options);
        session.auth->setLoaded(true);
        TarnuApp::Options o;
        // The main window as the user has it: a comment being typed.
        o.makeMainWindow = [this](const Objects &) {
            auto *window = new QWidget;
            auto *column = new QVBoxLayout(window);
            field = new TarnuField(QStringLiteral("Comment"), {.height = 36}, FocusLink::none());
            column->addWidget(field);
            column->addStretch(1);
            window->resize(1180, 780);
            return window;
        };
        o.tray = false;
        o.session = session.session.get();
        o.prefs = &prefs;
        o.router = &router;
        o.updates = updates.get();
        app = std::make_unique<TarnuApp>(o);
        app->launch();
    }
    QWidget *main() const { return app->mainWindow(); }

    // A sheet open in the middle of the main window, its topic field taking the keyboard, as the
    // new-space sheet does.
    Dialog *sheet = nullptr;
    TarnuField *topic = nullptr;
    void openSheet()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        topic = new TarnuField(
            QStringLiteral("Topic"), {.style = Style::fieldTopic, .height = 40}, FocusLink::none());
        column->addWidget(topic);
        sheet = new Dialog(
            QStringLiteral("New space"), std::nullopt, 460, content, nullptr, main(), {}, Language::shared());
        sheet->adjustSize();
        sheet->move((main()->width() - sheet->width()) / 2, (main()->height() - sheet->height()) / 2);
        sheet->show();
        QTest::mouseClick(topic->editor(), Qt::LeftButton, {}, topic->editor()->rect().center());
    }
    void closeSheet()
    {
        delete sheet;
        sheet = nullptr;
        topic = nullptr;
        QTest::mouseClick(field->editor(), Qt::LeftButton, {}, field->editor()->rect().center());
    }
};

QRect onScreen(QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The window a window manager keeps `window` above as its dialog, from its WM_TRANSIENT_FOR.
WId transientFor(QWidget *window)
{
    const QString out = run(QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_TRANSIENT_FOR")});
    const qsizetype hash = out.indexOf(QStringLiteral("# "));
    return hash < 0 ? 0 : out.mid(hash + 2).trimmed().toULongLong(nullptr, 16);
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

class WindowStackingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
        QApplication::setQuitOnLastWindowClosed(false);
        std::printf("desktop: %s\n", qPrintable(qEnvironmentVariable(kDesktopVar)));
    }

    void cleanup()
    {
        if (UpdatePromptWindow *p = shownPrompt())
            p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The automatic check's message arrives while the user types a comment: it shows above the
    // main window, the typing goes on into the comment, and a click on the main window leaves the
    // message above it.
    void theAutomaticMessageComesAboveWithoutTheKeyboard()
    {
        App app;
        QVERIFY(QTest::qWaitForWindowActive(app.main()));
        QTest::mouseClick(app.field->editor(), Qt::LeftButton, {}, app.field->editor()->rect().center());
        test::typeText(app.main(), QStringLiteral("Hello"));

        UpdatePromptWindow::present(offer(false), [](UpdatePrompt::Choice) {});
        UpdatePromptWindow *prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QTRY_VERIFY_WITH_TIMEOUT(above(prompt, app.main()), test::kWaitMs);
        // Past the time in which the desktop's activation is handed back, and what came meanwhile
        // handled.
        QTRY_VERIFY(!prompt->appearing());
        test::runQueuedWork();
        QVERIFY(above(prompt, app.main()));
        QCOMPARE(QApplication::activeWindow(), app.main());
        QCOMPARE(QApplication::focusWidget(), app.field->editor());
        test::typeText(app.main(), QStringLiteral(" there"));
        QCOMPARE(app.field->text(), QStringLiteral("Hello there"));

        // The user clicks the main window beside the message: the main window is raised, the
        // message it owns comes along above it.
        QVERIFY(desktopClick(app.main(), QPoint(30, app.main()->height() - 30)));
        QTRY_VERIFY_WITH_TIMEOUT(above(prompt, app.main()), test::kWaitMs);
        QVERIFY(prompt->isVisible());
    }

    // The automatic check's message arrives while a sheet is open and the user types its topic:
    // it waits, the typing goes on into the topic, seen; once the sheet is closed it comes, in a
    // corner clear of the field being typed in, as the app's own card and no more.
    void theAutomaticMessageWaitsForTheSheet()
    {
        App app;
        QVERIFY(QTest::qWaitForWindowActive(app.main()));
        app.openSheet();
        QTRY_COMPARE(QApplication::focusWidget(), app.topic->editor());
        test::typeText(app.main(), QStringLiteral("Laun"));

        UpdatePromptWindow::present(offer(false), [](UpdatePrompt::Choice) {});
        QVERIFY(!shownPrompt());
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        QVERIFY(std::any_of(windows.begin(), windows.end(), [](QWidget *w) {
            auto *p = qobject_cast<UpdatePromptWindow *>(w);
            return p && p->waiting();
        }));
        test::typeText(app.main(), QStringLiteral("ch"));
        QCOMPARE(app.topic->text(), QStringLiteral("Launch"));
        QCOMPARE(QApplication::focusWidget(), app.topic->editor());
        QVERIFY(!shownPrompt());

        app.closeSheet();
        QTRY_VERIFY_WITH_TIMEOUT(shownPrompt(), test::kWaitMs);
        UpdatePromptWindow *prompt = shownPrompt();
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QTRY_VERIFY_WITH_TIMEOUT(above(prompt, app.main()), test::kWaitMs);
        // No frame, title or border of the desktop's: the window is the card. Qt learns the
        // window's frame from the window manager a moment after it maps.
        QTRY_COMPARE_WITH_TIMEOUT(prompt->frameGeometry(), prompt->geometry(), test::kWaitMs);
        QVERIFY(!prompt->frameGeometry().intersects(onScreen(app.field)));
        QVERIFY(onScreen(app.main()).contains(prompt->frameGeometry()));
        QTRY_VERIFY(!prompt->appearing());
        test::runQueuedWork();
        QCOMPARE(QApplication::activeWindow(), app.main());
        QCOMPARE(QApplication::focusWidget(), app.field->editor());

        QVERIFY(prompt->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(prompt->size(), prompt->dialog()->cardRect().size());
        QCOMPARE(transientFor(prompt), app.main()->winId());
    }

    // With no sheet open, the message keeps clear of the field with the keyboard wherever it is.
    void theAutomaticMessageKeepsClearOfTheField()
    {
        App app;
        QVERIFY(QTest::qWaitForWindowActive(app.main()));
        // The field at the window's foot, where the message would come first.
        auto *column = static_cast<QVBoxLayout *>(app.main()->layout());
        column->removeWidget(app.field);
        column->addWidget(app.field);
        column->activate();
        QTest::mouseClick(app.field->editor(), Qt::LeftButton, {}, app.field->editor()->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), app.field->editor());
        UpdatePromptWindow::present(offer(false), [](UpdatePrompt::Choice) {});
        UpdatePromptWindow *prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QVERIFY(!prompt->frameGeometry().intersects(onScreen(app.field)));
        QVERIFY(onScreen(app.main()).contains(prompt->frameGeometry()));
    }

    // A message the user asked for comes above and takes the keyboard.
    void aMessageTheUserAskedForComesToTheFront()
    {
        App app;
        QVERIFY(QTest::qWaitForWindowActive(app.main()));
        UpdatePromptWindow::present(offer(true), [](UpdatePrompt::Choice) {});
        UpdatePromptWindow *prompt = shownPrompt();
        QVERIFY(prompt);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), prompt, test::kWaitMs);
        QCOMPARE(QApplication::focusWidget(), prompt);
        QTRY_VERIFY_WITH_TIMEOUT(above(prompt, app.main()), test::kWaitMs);
    }

    // Settings opened from the main window comes in front of it and takes the keyboard; the main
    // window taking the keyboard back leaves it above, and opened again it takes the keyboard.
    void settingsComeToTheFront()
    {
        App app;
        QVERIFY(QTest::qWaitForWindowActive(app.main()));
        openSettings();
        QWidget *settings = app.app->settingsWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QTRY_VERIFY_WITH_TIMEOUT(above(settings, app.main()), test::kWaitMs);

        // The user clicks the main window: it takes the keyboard, and settings, its dialog, stays
        // above it.
        QVERIFY(desktopClick(app.main(), QPoint(app.main()->width() - 30, app.main()->height() - 30)));
        if (qEnvironmentVariable(kDesktopVar) == u"openbox") {
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), app.main(), test::kWaitMs);
            test::runQueuedWork();
            QVERIFY(above(settings, app.main()));
        } else {
            // Without a window manager nothing raises a clicked window: put it behind by hand.
            app.main()->raise();
            app.main()->activateWindow();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), app.main(), test::kWaitMs);
        }
        openSettings();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), settings, test::kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(above(settings, app.main()), test::kWaitMs);
    }

    // Settings come over the main window and belong to it for the desktop, wherever the main
    // window is, not where the desktop puts windows of their own.
    void settingsComeOverTheMainWindow()
    {
        App app;
        app.main()->move(380, 180);
        QVERIFY(QTest::qWaitForWindowActive(app.main()));
        openSettings();
        QWidget *settings = app.app->settingsWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QCOMPARE(transientFor(settings), app.main()->winId());
        const QRect over = app.main()->frameGeometry();
        QTRY_VERIFY_WITH_TIMEOUT(over.contains(settings->frameGeometry()), test::kWaitMs);
        const QPoint off = settings->frameGeometry().center() - over.center();
        QVERIFY2(off.manhattanLength() <= 40, qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));
        QTRY_VERIFY_WITH_TIMEOUT(above(settings, app.main()), test::kWaitMs);
    }

    // Settings chosen from a menu (a popup of the main window, as the account menu is): the menu
    // closes and settings comes to the front.
    void settingsFromAMenuComeToTheFront()
    {
        App app;
        QVERIFY(QTest::qWaitForWindowActive(app.main()));
        auto *menu = new QWidget(app.main(), Qt::Popup);
        menu->resize(200, 120);
        menu->move(app.main()->mapToGlobal(QPoint(40, 80)));
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(QApplication::activePopupWidget(), menu);
        test::runQueuedWork();
        // The menu's item runs as the menu closes.
        menu->close();
        openSettings();
        QWidget *settings = app.app->settingsWindow();
        QVERIFY(settings);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), settings, test::kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(above(settings, app.main()), test::kWaitMs);
        delete menu;
    }
};

int main(int argc, char **argv)
{
    return testing::runOnOwnDisplay<WindowStackingTest>(argc, argv, kDesktopVar, {"Xvfb", "xprop", "xdotool"},
        [](testing::PrivateDisplay &display, const QString &self, const QStringList &arguments) {
            int failed = display.runSelf(self, arguments, kDesktopVar, QStringLiteral("none"));
            if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
                std::printf("SKIP: openbox is not installed (scripts/setup installs it)\n");
            } else if (!display.startOpenbox()) {
                std::printf("FAIL: openbox did not start\n");
                failed = 1;
            } else {
                failed |= display.runSelf(self, arguments, kDesktopVar, QStringLiteral("openbox"));
            }
            return failed;
        });
}

#include "tst_windowstacking.moc"
