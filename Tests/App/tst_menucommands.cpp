// The menu commands: enabling by phase, open space, edit right and the updater; the palette and
// new-space commands replacing each other; the text-view rule of Ctrl+Up/Down; titles that follow
// the sidebar and the language; keys that do nothing while their command is disabled.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/SessionRig.h"
#include "Tarnu/App/MenuCommands.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Updates/Updates.h"

using namespace tarnu;

// Registered so MenuInputs can be a column of data-driven rows.
Q_DECLARE_METATYPE(tarnu::MenuInputs)

namespace {

// An update controller with or without a feed; its checks never reach the network.
std::unique_ptr<Updates> makeUpdates(bool withFeed, const QTemporaryDir &dir)
{
    // The update settings go to the temporary directory. fetch and present are no-ops, so a check
    // goes nowhere. Without a feed URL, canCheck() is false, as the no-feed case checks.
    Updater::Options options;
    options.settingsPath = dir.filePath(QStringLiteral("updates.ini"));
    options.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
    options.present = [](const UpdatePrompt &, std::function<void(UpdatePrompt::Choice)>) {};
    options.rolloutGroup = 0;
    const auto bundle = [withFeed] {
        BundleInfo info;
        if (withFeed)
            info.feedUrl = QStringLiteral("https://updates.example.invalid/appcast.xml");
        return info;
    };
    return std::make_unique<Updates>(bundle, options);
}

// Everything a command set reads, on fakes.
struct Rig {
    // Declared before updates, so it already exists when the initializer list builds updates from
    // it, and it is destroyed after it.
    QTemporaryDir dir;
    test::SessionRig session;
    // Built with an English list, then set to "en" in the constructor, so the titles compared here
    // are English.
    Prefs prefs {QStringList {QStringLiteral("en-GB")}};
    Router router;
    SpaceCommands spaceCommands;
    std::unique_ptr<Updates> updates;
    // Counters the hooks raise, so settings and quit can be checked without opening a window or
    // ending the test.
    int settingsOpened = 0;
    int quits = 0;
    std::unique_ptr<MenuCommands> commands;

    explicit Rig(bool withFeed = false)
        : updates(makeUpdates(withFeed, dir))
    {
        prefs.setLocale(QStringLiteral("en"));
        MenuCommands::Hooks hooks;
        hooks.openSettings = [this] { ++settingsOpened; };
        hooks.quit = [this] { ++quits; };
        // Built last from pointers to members declared above. Being destroyed first, it never
        // outlives what it reads.
        commands = std::make_unique<MenuCommands>(
            MenuCommands::Sources {session.session.get(), &prefs, &router, updates.get(), &spaceCommands},
            hooks);
    }

    QAction *action(MenuCommand c) const { return commands->action(c); }
};

// The commands whose enabling the inputs decide, and the rest that are always on.
const QList<MenuCommand> kRuled = {MenuCommand::checkForUpdates, MenuCommand::newSpace, MenuCommand::newIdea,
    MenuCommand::toggleSidebar, MenuCommand::commandPalette, MenuCommand::previousIdea, MenuCommand::nextIdea,
    MenuCommand::moveUp, MenuCommand::moveDown};

} // namespace

class MenuCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::isolateSettings(); }

    void enablingFollowsPhaseSpaceRightAndUpdater_data()
    {
        QTest::addColumn<MenuInputs>("inputs");
        // In kRuled order: check, new space, new idea, sidebar, palette, previous, next, up, down.
        QTest::addColumn<QList<bool>>("enabled");

        // With canEdit absent there is no current space; otherwise the current space is "s1", with
        // that edit right.
        const auto in = [](bool ready, std::optional<bool> canEdit, bool spaceSelected, bool canCheck) {
            MenuInputs i;
            i.ready = ready;
            if (canEdit)
                i.current = Router::CurrentSpace {QStringLiteral("s1"), *canEdit};
            i.spaceSelected = spaceSelected;
            i.canCheck = canCheck;
            return i;
        };
        // "ready, today": check is on because canCheck is true; new space, sidebar and palette are
        // on because the app is ready; new idea is off with no current space; the arrows are off
        // with no space selected; moving is off.
        QTest::newRow("starting, today") << in(false, std::nullopt, false,
            false) << QList<bool> {false, false, false, false, false, false, false, false, false};
        // A current space left over from before does not give the edit right while not ready.
        QTest::newRow("signed out, editable space selected") << in(false, true, true,
            true) << QList<bool> {true, false, false, false, false, true, true, false, false};
        QTest::newRow("ready, today") << in(true, std::nullopt, false,
            true) << QList<bool> {true, true, false, true, true, false, false, false, false};
        QTest::newRow("ready, space, may edit") << in(
            true, true, true, false) << QList<bool> {false, true, true, true, true, true, true, true, true};
        QTest::newRow("ready, space, read only") << in(true, false, true,
            false) << QList<bool> {false, true, false, true, true, true, true, false, false};
        // The space screen not yet on screen: selected, but no current space.
        QTest::newRow("ready, space selected, no current") << in(true, std::nullopt, true,
            true) << QList<bool> {true, true, false, true, true, true, true, false, false};
        // A page selected while the last space's right lingers: the arrows are off, moving is not.
        QTest::newRow("ready, page, current space editable") << in(true, true, false,
            false) << QList<bool> {false, true, true, true, true, false, false, true, true};
    }

    // menuEntry is worked out from the inputs alone. A failure prints the index into kRuled.
    void enablingFollowsPhaseSpaceRightAndUpdater()
    {
        QFETCH(MenuInputs, inputs);
        QFETCH(QList<bool>, enabled);
        const Copy copy = Prefs::copyFor(QStringLiteral("en"));
        for (int i = 0; i < kRuled.size(); ++i)
            QVERIFY2(
                menuEntry(kRuled[i], inputs, copy).enabled == enabled[i], qPrintable(QString::number(i)));
        // The page commands, settings and quit have no rule at all.
        for (MenuCommand c : {MenuCommand::today, MenuCommand::inbox, MenuCommand::myActions,
                 MenuCommand::search, MenuCommand::settings, MenuCommand::quit})
            QVERIFY(menuEntry(c, inputs, copy).enabled);
    }

    // Four menus, with "Go" last. Each command appears once, in allMenuCommands() order, no two
    // entries share a key, and checking for updates has no key.
    void menusHoldEveryCommandOnceWithItsKey()
    {
        const QList<MenuSection> menus = buildMenus(MenuInputs {}, Prefs::copyFor(QStringLiteral("en")));
        QCOMPARE(menus.size(), 4);
        QCOMPARE(menus[3].title, QStringLiteral("Go"));
        QList<MenuCommand> seen;
        QHash<QString, MenuCommand> keys;
        for (const MenuSection &menu : menus) {
            for (const MenuEntry &e : menu.entries) {
                if (e.isDivider())
                    continue;
                seen << *e.command;
                if (!e.keys.isEmpty()) {
                    QVERIFY2(!keys.contains(e.keys), qPrintable(e.keys));
                    keys.insert(e.keys, *e.command);
                }
            }
        }
        QCOMPARE(seen, allMenuCommands());
        QCOMPARE(keys.value(QStringLiteral("⌃⌘S")), MenuCommand::toggleSidebar);
        QCOMPARE(keys.value(QStringLiteral("⌥⌘↓")), MenuCommand::moveDown);
        QVERIFY(!keys.values().contains(MenuCommand::checkForUpdates));
    }

    // Actions update at once when the session, router or updater changes: signing in, selecting a
    // space and setting the current space each show right away.
    void actionsFollowTheSharedObjectsAtOnce()
    {
        Rig rig(true);
        QVERIFY(rig.updates->canCheck());
        QVERIFY(rig.action(MenuCommand::checkForUpdates)->isEnabled());
        QVERIFY(!rig.action(MenuCommand::newSpace)->isEnabled());
        QVERIFY(rig.action(MenuCommand::today)->isEnabled());

        rig.session.signIn();
        QVERIFY(rig.action(MenuCommand::newSpace)->isEnabled());
        QVERIFY(!rig.action(MenuCommand::previousIdea)->isEnabled());

        rig.router.setSelection(Destination::space(QStringLiteral("s1")));
        QVERIFY(rig.action(MenuCommand::previousIdea)->isEnabled());
        QVERIFY(!rig.action(MenuCommand::newIdea)->isEnabled());
        rig.router.setCurrent(Router::CurrentSpace {QStringLiteral("s1"), true});
        QVERIFY(rig.action(MenuCommand::newIdea)->isEnabled());
        QVERIFY(rig.action(MenuCommand::moveDown)->isEnabled());

        // The title follows the router's sidebar state, so triggering the action flips both the
        // state and the text.
        QCOMPARE(rig.action(MenuCommand::toggleSidebar)->text(), QStringLiteral("Hide sidebar"));
        rig.action(MenuCommand::toggleSidebar)->trigger();
        QVERIFY(!rig.router.sidebarVisible());
        QCOMPARE(rig.action(MenuCommand::toggleSidebar)->text(), QStringLiteral("Show sidebar"));

        // Signing out turns off the commands that need a ready session, even with the space still
        // selected.
        rig.session.signOut();
        QVERIFY(!rig.action(MenuCommand::newIdea)->isEnabled());
        QVERIFY(!rig.action(MenuCommand::toggleSidebar)->isEnabled());
    }

    void withoutAFeedCheckingStaysDisabled()
    {
        Rig rig(false);
        QVERIFY(!rig.updates->canCheck());
        QVERIFY(!rig.action(MenuCommand::checkForUpdates)->isEnabled());
    }

    // paletteToggled is pure: it closes the palette if it is open, and otherwise opens it in place
    // of whatever modal shows. The actions then show palette and new space replacing each other
    // either way.
    void paletteAndNewSpaceReplaceEachOther()
    {
        QCOMPARE(paletteToggled(std::nullopt), std::optional<Modal>(Modal::palette()));
        QCOMPARE(paletteToggled(Modal::palette()), std::nullopt);
        QCOMPARE(paletteToggled(Modal::newSpace()), std::optional<Modal>(Modal::palette()));
        QCOMPARE(paletteToggled(Modal::addBlock(NewBlockKind::poll, QStringLiteral("i1"))),
            std::optional<Modal>(Modal::palette()));

        Rig rig;
        rig.session.signIn();
        QAction *palette = rig.action(MenuCommand::commandPalette);
        QAction *newSpace = rig.action(MenuCommand::newSpace);
        palette->trigger();
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::palette()));
        palette->trigger();
        QCOMPARE(rig.router.modal(), std::nullopt);
        newSpace->trigger();
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::newSpace()));
        palette->trigger();
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::palette()));
        newSpace->trigger();
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::newSpace()));
    }

    // Page commands need no sign-in. The spy counts one selection change per trigger.
    void pageCommandsWorkBeforeSignIn()
    {
        Rig rig;
        QSignalSpy selection(&rig.router, &Router::selectionChanged);
        rig.action(MenuCommand::inbox)->trigger();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::inbox()));
        rig.action(MenuCommand::search)->trigger();
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::search()));
        QCOMPARE(selection.count(), 2);
    }

    // attach() installs the shortcuts on the window, so keys reach them while another widget has
    // focus.
    void keysReachTheCommandsAndDisabledOnesDoNothing()
    {
        Rig rig;
        QWidget window;
        auto *other = new QPushButton(QStringLiteral("x"), &window);
        rig.commands->attach(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();

        // Ctrl+N before sign-in: disabled, nothing opens.
        QTest::keyClick(other, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(rig.router.modal(), std::nullopt);
        // Ctrl+2 works in every phase.
        QTest::keyClick(other, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(rig.router.selection(), std::optional<Destination>(Destination::inbox()));

        rig.session.signIn();
        QTest::keyClick(other, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(rig.router.modal(), std::optional<Modal>(Modal::palette()));
        // Ctrl+Alt+S toggles the sidebar from visible to hidden.
        QTest::keyClick(other, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!rig.router.sidebarVisible());

        // Ctrl+Up outside a text sends the space command.
        rig.router.setSelection(Destination::space(QStringLiteral("s1")));
        // Each Ctrl+Up or Ctrl+Down outside a text emits one commands signal, with a SpaceCommand
        // as its first argument.
        QSignalSpy commands(&rig.spaceCommands, &SpaceCommands::commands);
        QTest::keyClick(other, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(other, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(commands.count(), 2);
        QCOMPARE(commands[0][0].value<SpaceCommand>(), SpaceCommand::previousIdea);
        QCOMPARE(commands[1][0].value<SpaceCommand>(), SpaceCommand::nextIdea);
    }

    // In a line edit, Ctrl+Up moves the caret to the start and Ctrl+Down to the end. In a plain
    // text edit they go to the end and start of the whole text. Neither sends a space command.
    void ctrlUpInATextMovesTheCaretAndSendsNothing()
    {
        Rig rig;
        rig.session.signIn();
        rig.router.setSelection(Destination::space(QStringLiteral("s1")));
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *line = new QLineEdit(QStringLiteral("a title"));
        auto *text = new QPlainTextEdit(QStringLiteral("first\nsecond\nthird"));
        column->addWidget(line);
        column->addWidget(text);
        rig.commands->attach(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy commands(&rig.spaceCommands, &SpaceCommands::commands);

        line->setFocus();
        line->setCursorPosition(4);
        QTest::keyClick(line, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(line->cursorPosition(), 0);
        QTest::keyClick(line, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(line->cursorPosition(), line->text().size());

        text->setFocus();
        QTextCursor c = text->textCursor();
        // "first\n" takes 6 characters, so position 8 sits inside "second", away from both ends.
        c.setPosition(8);
        text->setTextCursor(c);
        QTest::keyClick(text, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(text->textCursor().position(), text->toPlainText().size());
        QTest::keyClick(text, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(text->textCursor().position(), 0);
        QCOMPARE(commands.count(), 0);
    }

    // Switching locale retitles every menu and action to match buildMenus for the new copy, and
    // switching back restores the English titles.
    void switchingLanguageRetitlesEveryItem()
    {
        Rig rig;
        const Copy ar = Prefs::copyFor(QStringLiteral("ar"));
        rig.prefs.setLocale(QStringLiteral("ar"));
        const QList<MenuSection> expected = buildMenus(rig.commands->inputs(), ar);
        QCOMPARE(rig.commands->menus().size(), expected.size());
        for (int m = 0; m < expected.size(); ++m) {
            QCOMPARE(rig.commands->menus()[m]->title(), expected[m].title);
            for (const MenuEntry &e : expected[m].entries) {
                if (!e.isDivider())
                    QCOMPARE(rig.action(*e.command)->text(), e.title);
            }
        }
        QCOMPARE(rig.commands->menus()[3]->title(), ar[u"mac.menuGo"]);
        QCOMPARE(rig.action(MenuCommand::newSpace)->text(), ar[u"t.shell.newSpace"]);
        QVERIFY(rig.action(MenuCommand::newSpace)->text() != QStringLiteral("New space"));
        rig.prefs.setLocale(QStringLiteral("en"));
        QCOMPARE(rig.action(MenuCommand::newSpace)->text(), QStringLiteral("New space"));
    }

    // Settings and quit go only through the hooks, each raising its counter once.
    void settingsAndQuitGoThroughTheApplication()
    {
        Rig rig;
        rig.action(MenuCommand::settings)->trigger();
        rig.action(MenuCommand::quit)->trigger();
        QCOMPARE(rig.settingsOpened, 1);
        QCOMPARE(rig.quits, 1);
    }
};

QTEST_MAIN(MenuCommandsTest)
#include "tst_menucommands.moc"
