// What a screen reader finds in the main window, an open menu, the open palette and a toast:
// the accessibility tree walked through Qt's QAccessible API, checked for roles, names, states
// and actions, and the events that announce toasts and selection changes.
#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "Shell/ShellRig.h"
#include "Support/AccessTree.h"
#include "Support/SidebarProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shell/MainView.h"
#include "Tarnu/Shell/MainWindow.h"
#include "Tarnu/Shell/ModalHost.h"
#include "Tarnu/Sidebar/AccountButton.h"
#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Sidebar/SidebarRow.h"

using namespace tarnu;
using namespace tarnu::test;

namespace {

// Builds one hub card in the shape the overview push carries. Only pinned and unread vary: pinned
// puts a number in pinnedAt where the others hold null, and unread sets hasUnread, the flag behind
// Alpha's "Unread" description in the controls table.
JSON card(const QString &id, const QString &topic, bool pinned, bool unread)
{
    return JSON::object({{QStringLiteral("_id"), JSON(id)}, {QStringLiteral("topic"), JSON(topic)},
        {QStringLiteral("pinnedAt"), pinned ? JSON(5.0) : JSON()}, {QStringLiteral("archivedAt"), JSON()},
        {QStringLiteral("latestActivityAt"), JSON(1.0)}, {QStringLiteral("hasUnread"), JSON(unread)},
        {QStringLiteral("role"), JSON("host")}});
}

// A main window as the app builds it, on a signed-in session whose hub has three spaces (one
// pinned, one unread) and three unread notifications.
struct Window : ShownMainView {
    Window()
    {
        // The name passed here is what the account button reads out, so the table's account row
        // and the account menu's name both rest on it.
        show(JSON::object({{QStringLiteral("name"), JSON("Ada Lovelace")}}));
        // Checked before anything is pushed, so a hub that did not start fails here rather than
        // later as rows missing from the tree.
        QVERIFY(hub.started());
        rig.backend->push(QStringLiteral("hub:overview"),
            JSON::object({{QStringLiteral("cards"),
                JSON::array({card("p", "Pinned plans", true, false), card("a", "Alpha", false, true),
                    card("b", "Beta", false, false)})}}));
        // Three notifications, ids "0" to "2", each unread: the count behind the Inbox row's "3
        // unread" description.
        QList<JSON> notes;
        for (int i = 0; i < 3; ++i)
            notes << JSON::object(
                {{QStringLiteral("_id"), JSON(QString::number(i))}, {QStringLiteral("read"), JSON(false)}});
        rig.backend->push(QStringLiteral("notifications:list"), JSON::array(notes));
        // One settle after both pushes lays the sidebar out before any test reads the tree.
        settle();
    }
    // The menu controller and the toasts are shared across tests, so the destructor closes any
    // menu at once and calls runAction on the toasts, leaving neither to the next test's window.
    ~Window()
    {
        MenuController::shared()->close(Animate::No);
        Toasts::shared()->runAction();
    }
    // Two steps of the stepped motion clock; the tests call this after each press, push or locale
    // change and read the tree only afterwards.
    void settle() { Stepping::advanceMotion(2); }
    // Reads the tree afresh on each call. A Node taken before a change describes the tree as it
    // was, which is why the tests look nodes up again after a press.
    QList<Node> nodes() const { return tree(window.get()); }
};

} // namespace

// Lets QAccessible::Role serve as a column type in the data tables below.
Q_DECLARE_METATYPE(QAccessible::Role)

class AccessibilityTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

    // One table for the four screens: the scene, a node's role and name, what its description
    // holds, the states it must have and those it must not.
    void addColumns()
    {
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // A null shortcut in a row leaves the shortcut unchecked, while an empty one would require
        // the node to report none; checkNode tells the two apart.
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QStringList>("states");
        // Every state in "states" must be present and every one in "absent" missing; states not
        // named in either are not checked.
        QTest::addColumn<QStringList>("absent");
        // Asks only whether the node offers a press or a toggle action, not which of the two.
        QTest::addColumn<bool>("pressable");
    }

    // Reads the current row's columns and checks the one node that matches its role and name. A
    // name matching no node or several fails with the count in the message, so a duplicated label
    // is caught as surely as a missing one. The description is compared exactly, so "" demands no
    // description at all.
    void checkNode(const QList<Node> &nodes)
    {
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, shortcut);
        QFETCH(QStringList, states);
        QFETCH(QStringList, absent);
        QFETCH(bool, pressable);
        const QList<Node> found = find(nodes, role, name);
        QVERIFY2(found.size() == 1,
            qPrintable(QStringLiteral("%1 nodes named \"%2\"").arg(found.size()).arg(name)));
        const Node &n = found.first();
        QCOMPARE(n.description, description);
        // QString() is null and skips this check; "" would still be compared.
        if (!shortcut.isNull())
            QCOMPARE(n.shortcut, shortcut);
        for (const QString &s : states)
            QVERIFY2(n.states.contains(s), qPrintable(name + QStringLiteral(" lacks ") + s));
        for (const QString &s : absent)
            QVERIFY2(!n.states.contains(s), qPrintable(name + QStringLiteral(" has ") + s));
        // Either action counts, so a row states only whether the node can be pressed at all; the
        // menu's heading and the palette's hint expect neither.
        QCOMPARE(n.actions.contains(QAccessibleActionInterface::pressAction())
                || n.actions.contains(QAccessibleActionInterface::toggleAction()),
            pressable);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are redirected into the temporary directory before the prefs and appearance
        // singletons are first touched; motion goes on the stepped clock that settle drives, and
        // Accessible::install runs once before any window is built.
        isolateSettings(m_settings);
        Fonts::registerFonts();
        Appearance::shared();
        Stepping::stepMotion(true);
        Accessible::install();
    }

    void init()
    {
        // Each test starts in English with the system theme: the menu table expects "System" and
        // "English" checked.
        Prefs::shared()->setLocale(QStringLiteral("en"));
        Prefs::shared()->setTheme(QStringLiteral("system"));
        QSettings settings(QStringLiteral("Tarnu"), QStringLiteral("Tarnu"));
        // Both sidebar sections' saved open state is removed, so a section folded by one test, as
        // foldingASectionIsToldAndShown folds Spaces, does not start the next collapsed; the
        // headers' rows expect "expanded".
        settings.remove(QLatin1String(Sidebar::kPinnedOpenKey));
        settings.remove(QLatin1String(Sidebar::kSpacesOpenKey));
    }

    void mainWindowIsAFrame()
    {
        TestObjects own;
        // Built through makeMainWindow with only a session and no hub data; only the role of the
        // top-level interface is checked.
        std::unique_ptr<QWidget> window(makeMainWindow(own.objects({.session = Session::shared()})));
        QCOMPARE(QAccessible::queryAccessibleInterface(window.get())->role(), QAccessible::Window);
    }

    void mainWindowControls_data()
    {
        addColumns();
        const QStringList none;
        // Today is the selection a fresh window opens on, so only its row expects "selected".
        QTest::newRow("today, selected")
            << QAccessible::ListItem << "Today"
            << "" << QString() << QStringList {"selected", "selectable", "focusable"} << none << true;
        // "3 unread" comes from the three unread notifications the Window pushes.
        QTest::newRow("inbox, its count")
            << QAccessible::ListItem << "Inbox"
            << "3 unread" << QString() << QStringList {"selectable"} << QStringList {"selected"} << true;
        // Alpha is the card pushed with hasUnread set.
        QTest::newRow("space with unread dot")
            << QAccessible::ListItem << "Alpha"
            << "Unread" << QString() << QStringList {"selectable"} << QStringList {"selected"} << true;
        // Beta is read and unpinned: no description, and nothing asked of its states beyond not
        // being selected.
        QTest::newRow("read space") << QAccessible::ListItem << "Beta"
                                    << "" << QString() << none << QStringList {"selected"} << true;
        // Both headers read as expanded because init removed any saved folded state.
        QTest::newRow("pinned header")
            << QAccessible::Button << "Pinned"
            << "" << QString() << QStringList {"expandable", "expanded"} << QStringList {"collapsed"} << true;
        QTest::newRow("spaces header")
            << QAccessible::Button << "Spaces"
            << "" << QString() << QStringList {"expandable", "expanded"} << QStringList {"collapsed"} << true;
        // hasPopup tells readers the button opens a menu.
        QTest::newRow("account button")
            << QAccessible::Button << "Ada Lovelace"
            << "" << QString() << QStringList {"hasPopup", "focusable"} << none << true;
        QTest::newRow("search pill") << QAccessible::Button << "Search"
                                     << "" << QString() << QStringList {"focusable"} << none << true;
    }
    void mainWindowControls()
    {
        // Each data row builds its own window, so no row sees another's changes.
        Window w;
        checkNode(w.nodes());
    }

    // Checks the leaves a reader lands on: nodes with no children that are not invisible. Every
    // fault is gathered before one verify, so a run reports all of them at once.
    void shownLeavesAllHaveANameAndARole()
    {
        Window w;
        QStringList faults;
        for (const Node &n : w.nodes()) {
            if (n.iface->childCount() > 0 || n.states.contains(QLatin1String("invisible")))
                continue;
            // An interface with no QObject of its own, such as an item drawn by its parent, is
            // labelled "item" in the message.
            const char *type = n.iface->object() ? n.iface->object()->metaObject()->className() : "item";
            const QString where = QStringLiteral("role %1, name \"%2\", %3")
                                      .arg(n.role)
                                      .arg(n.name, QString::fromLatin1(type));
            // A Client leaf is a fault whatever its name, so this test comes before the name
            // check; separators and splitters are the only leaves allowed no name.
            if (n.role == QAccessible::Client)
                faults << QStringLiteral("a filler: ") + where;
            else if (n.name.isEmpty() && n.role != QAccessible::Separator && n.role != QAccessible::Splitter)
                faults << QStringLiteral("no name: ") + where;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void foldingASectionIsToldAndShown()
    {
        Window w;
        Events events;
        // value(0) yields a default Node when nothing matches, so the verify below fails cleanly
        // instead of reading past an empty list.
        Node spaces = find(w.nodes(), QAccessible::Button, QStringLiteral("Spaces")).value(0);
        QVERIFY(spaces.iface);
        // Pressed through the accessibility action, as a screen reader would press it, not with a
        // click.
        spaces.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        w.settle();
        // Looked up again: the Node taken before the press still holds the states from then.
        spaces = find(w.nodes(), QAccessible::Button, QStringLiteral("Spaces")).value(0);
        QVERIFY(spaces.states.contains(QLatin1String("collapsed")));
        QVERIFY(!spaces.states.contains(QLatin1String("expanded")));
        QVERIFY(events.has(QAccessible::StateChanged, QStringLiteral("Spaces")));
        // Beta sits under Spaces, so folding the section takes its row out of the tree.
        QVERIFY(find(w.nodes(), QAccessible::ListItem, QStringLiteral("Beta")).isEmpty());
    }

    void selectingARowIsAnnounced()
    {
        Window w;
        Events events;
        Node alpha = find(w.nodes(), QAccessible::ListItem, QStringLiteral("Alpha")).value(0);
        QVERIFY(alpha.iface);
        // Alpha is space "a", so the router's selection must move to it.
        alpha.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        w.settle();
        QCOMPARE(w.router.selection(), Destination::space(QStringLiteral("a")));
        QVERIFY(find(w.nodes(), QAccessible::ListItem, QStringLiteral("Alpha"))
                    .value(0)
                    .states.contains(QLatin1String("selected")));
        // Selection moves rather than adds: Today, selected at start, must lose the state.
        QVERIFY(!find(w.nodes(), QAccessible::ListItem, QStringLiteral("Today"))
                     .value(0)
                     .states.contains(QLatin1String("selected")));
        QVERIFY(events.has(QAccessible::Selection, QStringLiteral("Alpha")));
    }

    void countsAreDescribedInTheInterfaceLanguage()
    {
        Window w;
        // The locale changes after the window is built, so this checks that the description
        // follows a live switch.
        Prefs::shared()->setLocale(QStringLiteral("ar"));
        w.settle();
        const Copy &copy = Prefs::shared()->copy();
        // The row is found by its name in the Arabic copy, as "Inbox" no longer matches.
        const QString inbox = copy[u"t.shell.inbox"];
        const Node n = find(w.nodes(), QAccessible::ListItem, inbox).value(0);
        QVERIFY(n.iface);
        // The expected text is a fixed literal, not built from the copy, so the count and its
        // wording are both checked against a known value.
        QCOMPARE(n.description, QStringLiteral("3 غير مقروءة"));
    }

    void accountMenu_data()
    {
        addColumns();
        const QStringList none;
        // "Ctrl+," is compared as the reader's shortcut text; Settings is an action, not a choice,
        // so it must not be checkable.
        QTest::newRow("settings, with its key")
            << QAccessible::MenuItem << "Settings"
            << "" << QString("Ctrl+,") << QStringList {"focusable"} << QStringList {"checkable"} << true;
        // Headings inside the menu offer no press or toggle.
        QTest::newRow("theme header") << QAccessible::Heading << "Theme"
                                      << "" << QString() << none << none << false;
        // System is checked because init sets the theme to system.
        QTest::newRow("checked theme")
            << QAccessible::MenuItem << "System"
            << "" << QString() << QStringList {"checkable", "checked"} << none << true;
        QTest::newRow("unchecked theme")
            << QAccessible::MenuItem << "Dark"
            << "" << QString() << QStringList {"checkable"} << QStringList {"checked"} << true;
        // English is checked because init sets the locale to en.
        QTest::newRow("checked language")
            << QAccessible::MenuItem << "English"
            << "" << QString() << QStringList {"checkable", "checked"} << none << true;
    }
    void accountMenu()
    {
        Window w;
        // Opened on the account button found through the probe, so the menu belongs to that
        // button.
        auto *account = SidebarProbe::accountButton(static_cast<Sidebar *>(w.view->sidebar()));
        account->openMenu();
        w.settle();
        QVERIFY(MenuController::isOpen());
        const QList<Node> nodes = w.nodes();
        // Named by the button it belongs to.
        const QString name = QAccessible::queryAccessibleInterface(account)->text(QAccessible::Name);
        QVERIFY(!name.isEmpty());
        // The popup menu carries the button's own accessible name, and exactly one node has it.
        QCOMPARE(find(nodes, QAccessible::PopupMenu, name).size(), 1);
        checkNode(nodes);
    }

    // Builds a menu by hand on the shared controller with a header, an item with a shortcut, a
    // disabled item, a divider and a destructive item, anchored on the account button so it takes
    // that button's name. The counters record which callbacks ran.
    void menuItemsReportTheirStateAndPressChoosesThem()
    {
        Window w;
        Events events;
        int pinned = 0;
        int archived = 0;
        int removed = 0;
        auto *account = SidebarProbe::accountButton(static_cast<Sidebar *>(w.view->sidebar()));
        MenuController::shared()->show(
            {MenuItem::header(QStringLiteral("Space")),
                MenuItem(QStringLiteral("Pin"), [&] { ++pinned; }, {.shortcut = QStringLiteral("⌘P")}),
                MenuItem(QStringLiteral("Archive"), [&] { ++archived; }, {.enabled = false}),
                MenuItem::divider(),
                MenuItem(QStringLiteral("Move to trash"), [&] { ++removed; }, {.destructive = true})},
            QPointer<QWidget>(account));
        w.settle();
        const QString menuName = QAccessible::queryAccessibleInterface(account)->text(QAccessible::Name);
        // QTRY_VERIFY keeps processing events until the PopupMenuStart event is seen or the
        // timeout passes.
        QTRY_VERIFY(events.has(QAccessible::PopupMenuStart, menuName));
        QList<Node> nodes = w.nodes();
        const Node pin = find(nodes, QAccessible::MenuItem, QStringLiteral("Pin")).value(0);
        // The shortcut was given with the command symbol; readers get it in Qt's portable text,
        // Ctrl+P.
        QCOMPARE(pin.shortcut, QStringLiteral("Ctrl+P"));
        QVERIFY(!pin.states.contains(QLatin1String("checkable")));
        const Node archive = find(nodes, QAccessible::MenuItem, QStringLiteral("Archive")).value(0);
        QVERIFY(archive.states.contains(QLatin1String("disabled")));
        // A disabled item offers no actions at all, not merely a press that does nothing.
        QVERIFY(archive.actions.isEmpty());
        const Node trash = find(nodes, QAccessible::MenuItem, QStringLiteral("Move to trash")).value(0);
        // A destructive item says so in its description, taken from the current copy.
        QCOMPARE(trash.description, Prefs::shared()->copy()[u"mac.a11y.destructive"]);
        QCOMPARE(find(nodes, QAccessible::Separator, QString()).size(), 1);
        QCOMPARE(find(nodes, QAccessible::Heading, QStringLiteral("Space")).size(), 1);
        // Items sit inside the card, where they are drawn.
        const QRect card = find(nodes, QAccessible::PopupMenu, menuName).value(0).iface->rect();
        QVERIFY(card.contains(pin.iface->rect()));

        // The arrows move the highlight, and the reader follows it.
        QTest::keyClick(w.window.get(), Qt::Key_Down);
        // The items run header 0, Pin 1, Archive 2, divider 3, trash 4; the first Down lands on 1,
        // past the header, and readers are told Pin has focus.
        QCOMPARE(MenuController::shared()->highlighted(), std::optional<int>(1));
        QVERIFY(events.has(QAccessible::Focus, QStringLiteral("Pin")));
        QVERIFY(find(w.nodes(), QAccessible::MenuItem, QStringLiteral("Pin"))
                    .value(0)
                    .states.contains(QLatin1String("focused")));

        // Press on a disabled row does nothing; on an enabled one it chooses it.
        archive.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The press on the disabled Archive leaves the menu open, and the counters below show its
        // callback did not run.
        QVERIFY(MenuController::isOpen());
        pin.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // QTRY_COMPARE lets Pin's callback run on a later turn of the event loop.
        QTRY_COMPARE(pinned, 1);
        QCOMPARE(archived, 0);
        QCOMPARE(removed, 0);
        // Choosing an item closes the menu.
        QVERIFY(!MenuController::shared()->shown());
    }

    void palette_data()
    {
        addColumns();
        const QStringList none;
        // The palette's first group heading; headings offer no press.
        QTest::newRow("first group") << QAccessible::Heading << "Commands"
                                     << "" << QString() << none << none << false;
        // The first row is highlighted on open, read as selected, with its shortcut.
        QTest::newRow("highlighted row")
            << QAccessible::ListItem << "New space"
            << "" << QString("Ctrl+N") << QStringList {"selectable", "selected"} << none << true;
        QTest::newRow("other row") << QAccessible::ListItem << "Inbox"
                                   << "" << QString() << QStringList {"selectable"}
                                   << QStringList {"selected"} << true;
        QTest::newRow("spaces group") << QAccessible::Heading << "Spaces"
                                      << "" << QString() << none << none << false;
        // The footer's key hint is static text whose shortcut field carries the arrow glyphs.
        QTest::newRow("footer hint") << QAccessible::StaticText << "Navigate"
                                     << "" << QString("↑↓") << none << none << false;
    }
    void palette()
    {
        Window w;
        w.router.setModal(Modal::palette());
        w.settle();
        // Only the modal host's subtree is read, so the sidebar's own Inbox row cannot match and
        // break checkNode's rule of exactly one node.
        const QList<Node> nodes = tree(w.view->modalHost());
        QCOMPARE(find(nodes, QAccessible::List, QStringLiteral("Command palette")).size(), 1);
        // The search field reads as editable text named by the placeholder copy.
        QCOMPARE(
            find(nodes, QAccessible::EditableText, Prefs::shared()->copy()[u"t.commandPalette.placeholder"])
                .size(),
            1);
        checkNode(nodes);
    }

    void paletteSelectionIsAnnouncedAndPressRunsARow()
    {
        Window w;
        Events events;
        w.router.setModal(Modal::palette());
        w.settle();
        // Takes the first QLineEdit found under the window; it is the field this test types into.
        auto *field = w.window->findChild<QLineEdit *>();
        QVERIFY(field);
        // One Down moves the palette's selection to Today, and readers get a Selection event for
        // it.
        QTest::keyClick(field, Qt::Key_Down);
        w.settle();
        QVERIFY(events.has(QAccessible::Selection, QStringLiteral("Today")));
        QVERIFY(find(tree(w.view->modalHost()), QAccessible::ListItem, QStringLiteral("Today"))
                    .value(0)
                    .states.contains(QLatin1String("selected")));

        // Typing shows the clear button, named.
        QTest::keyClicks(field, QStringLiteral("in"));
        w.settle();
        QCOMPARE(find(w.nodes(), QAccessible::Button, QStringLiteral("Clear search")).size(), 1);

        // Inbox still matches "in", so its row survives the filter; read from the modal host only,
        // as the sidebar has a row of that name too.
        const Node inbox
            = find(tree(w.view->modalHost()), QAccessible::ListItem, QStringLiteral("Inbox")).value(0);
        QVERIFY(inbox.iface);
        inbox.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Running the row navigates to the inbox and closes the palette.
        QTRY_COMPARE(w.router.selection(), Destination::inbox());
        QVERIFY(!w.router.modal());
    }

    void toasts_data()
    {
        // One row shows a bare message, the other a toast with an Undo action.
        QTest::addColumn<bool>("withAction");
        QTest::newRow("message only") << false;
        QTest::newRow("undo toast") << true;
    }
    void toasts()
    {
        QFETCH(bool, withAction);
        Window w;
        Events events;
        int undone = 0;
        // Without a toast, readers find nothing there.
        for (const Node &n : w.nodes())
            QVERIFY(n.role != QAccessible::AlertMessage || n.states.contains(QLatin1String("invisible")));

        if (withAction)
            Toasts::shared()->show(
                QStringLiteral("Space archived"), Toasts::Action {QStringLiteral("Undo"), [&] { ++undone; }});
        else
            Toasts::shared()->show(QStringLiteral("Link copied"));
        const QString message = withAction ? QStringLiteral("Space archived") : QStringLiteral("Link copied");
        // Checked before settle: the Alert event is raised as the toast is shown, not when its
        // motion ends.
        QVERIFY(events.has(QAccessible::Alert, message));
        w.settle();
        const QList<Node> nodes = w.nodes();
        const QList<Node> alerts = find(nodes, QAccessible::AlertMessage, message);
        QCOMPARE(alerts.size(), 1);
        // The action is the alert's only child; a bare message has none.
        QCOMPARE(alerts.first().iface->childCount(), withAction ? 1 : 0);
        if (!withAction)
            return;
        const Node undo = find(nodes, QAccessible::Button, QStringLiteral("Undo")).value(0);
        QVERIFY(undo.iface);
        // Undo reads as part of the alert, so readers hear the action with the message.
        QCOMPARE(undo.iface->parent(), alerts.first().iface);
        undo.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(undone, 1);
        // Running the action clears the current toast.
        QVERIFY(!Toasts::shared()->current());
        // Once the toast has gone, its action is no longer there to press.
        undo.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(undone, 1);
    }
};

// QTEST_MAIN supplies main, creating the application object the widgets need and running each
// private slot in turn.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
