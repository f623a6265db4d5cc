// The main window's keys as decisions: pane × key × language × modifiers × modal and text focus,
// the arrow step through the sidebar's order, and that order itself.
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Shell/MainKeys.h"
#include "Tarnu/Shell/SidebarSlot.h"

using namespace tarnu;
using MainKeys::Action;

// Registering both types as metatypes lets QTest columns and QFETCH carry them, so rows can name
// the pane and the expected action directly.
Q_DECLARE_METATYPE(tarnu::MainKeys::Action)
Q_DECLARE_METATYPE(tarnu::Pane)

namespace {

// A fixture that fails to parse stops the whole run through qFatal instead of failing one row,
// since every later check would rest on it.
JSON parse(const char *text)
{
    const std::optional<JSON> value = JSON::parse(QByteArray(text));
    if (!value)
        qFatal("fixture is not JSON: %s", text);
    return *value;
}

// Turns destinations into short words so QCOMPARE prints readable lists on failure: the fixed
// kinds give their own word, and a space gives its id.
QStringList names(const QList<Destination> &order)
{
    QStringList out;
    for (const Destination &d : order) {
        switch (d.kind()) {
        case Destination::Kind::today:
            out << "today";
            break;
        case Destination::Kind::inbox:
            out << "inbox";
            break;
        case Destination::Kind::actions:
            out << "actions";
            break;
        case Destination::Kind::search:
            out << "search";
            break;
        case Destination::Kind::space:
            out << d.spaceId();
            break;
        }
    }
    return out;
}

} // namespace

// Checks three things: the pure key decision MainKeys::dispatch, the arrow step
// MainKeys::stepTarget over a fixed order, and sidebarOrder as built from settings and hub data;
// m_settings is a temporary directory that is removed when the test object goes away.
class MainKeysTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        // The store the application opens: the sidebar reads its sections from it by these names.
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnu"));
        QCoreApplication::setApplicationName(QStringLiteral("Tarnu"));
        // Both formats are pointed at the temporary directory, so the settings this test writes
        // and clears land there on platforms where the user store is file-based, not in the real
        // one.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    // Each row is one press and one window state with the action it must yield; dispatch also
    // re-checks every row with a modal open and with text holding the keyboard.
    void dispatch_data()
    {
        QTest::addColumn<Pane>("pane");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("selectionIsSpace");
        QTest::addColumn<bool>("sidebarVisible");
        QTest::addColumn<bool>("toastHasAction");
        QTest::addColumn<Action>("expected");

        // Modifiers are plain ints so rows can combine them with | and store them in an int
        // column; dispatch turns them back into Qt::KeyboardModifiers.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        const int meta = Qt::MetaModifier;
        const int keypad = Qt::KeypadModifier;

        // Ctrl+Z takes the toast's action in any pane, and only when there is one.
        QTest::newRow("ctrl+z with action, sidebar") << Pane::sidebar << int(Qt::Key_Z) << ctrl << false
                                                     << false << true << true << Action::runToastAction;
        // The same press in the content pane gives the same action, showing the pane plays no part
        // for Ctrl+Z.
        QTest::newRow("ctrl+z with action, content") << Pane::content << int(Qt::Key_Z) << ctrl << false
                                                     << false << true << true << Action::runToastAction;
        // toastHasAction is false here, so Ctrl+Z falls through to none.
        QTest::newRow("ctrl+z without action")
            << Pane::ideas << int(Qt::Key_Z) << ctrl << false << false << true << false << Action::none;
        // An extra Shift makes it a different shortcut, even with an action waiting.
        QTest::newRow("ctrl+shift+z") << Pane::ideas << int(Qt::Key_Z) << (ctrl | shift) << false << false
                                      << true << true << Action::none;
        // Without Ctrl, Z is just a letter.
        QTest::newRow("plain z") << Pane::sidebar << int(Qt::Key_Z) << none << false << false << true << true
                                 << Action::none;
        // Ctrl+Backspace deletes in the ideas pane only; other modifiers with it are not ours.
        QTest::newRow("ctrl+backspace ideas") << Pane::ideas << int(Qt::Key_Backspace) << ctrl << false
                                              << true << true << false << Action::deleteIdea;
        // Outside the ideas pane Ctrl+Backspace is left alone.
        QTest::newRow("ctrl+backspace sidebar") << Pane::sidebar << int(Qt::Key_Backspace) << ctrl << false
                                                << true << true << false << Action::none;
        QTest::newRow("ctrl+backspace content") << Pane::content << int(Qt::Key_Backspace) << ctrl << false
                                                << true << true << false << Action::none;
        // Alt or Meta added to Ctrl means the combination must match exactly, not just include
        // Ctrl.
        QTest::newRow("alt+ctrl+backspace") << Pane::ideas << int(Qt::Key_Backspace) << (ctrl | alt) << false
                                            << true << true << false << Action::none;
        QTest::newRow("meta+ctrl+backspace") << Pane::ideas << int(Qt::Key_Backspace) << (ctrl | meta)
                                             << false << true << true << false << Action::none;
        // Sidebar arrow steps need no modifier at all; Ctrl or Shift turns them off.
        QTest::newRow("ctrl+down is not a step")
            << Pane::sidebar << int(Qt::Key_Down) << ctrl << false << false << true << false << Action::none;
        QTest::newRow("shift+down") << Pane::sidebar << int(Qt::Key_Down) << shift << false << false << true
                                    << false << Action::none;
        // The keypad flag is not a modifier.
        QTest::newRow("keypad down") << Pane::sidebar << int(Qt::Key_Down) << keypad << false << false << true
                                     << false << Action::sidebarDown;

        // Up and Down step the sidebar regardless of the language or the selection kind.
        QTest::newRow("sidebar up") << Pane::sidebar << int(Qt::Key_Up) << none << false << false << true
                                    << false << Action::sidebarUp;
        QTest::newRow("sidebar down") << Pane::sidebar << int(Qt::Key_Down) << none << false << false << true
                                      << false << Action::sidebarDown;
        // Moving inward to the ideas pane needs the selection to be a space; in a left-to-right
        // language inward is Right.
        QTest::newRow("sidebar right into a space (en)") << Pane::sidebar << int(Qt::Key_Right) << none
                                                         << false << true << true << false << Action::toIdeas;
        // selectionIsSpace is false, so there is no ideas list to enter.
        QTest::newRow("sidebar right on a page (en)")
            << Pane::sidebar << int(Qt::Key_Right) << none << false << false << true << false << Action::none;
        QTest::newRow("sidebar left (en)")
            << Pane::sidebar << int(Qt::Key_Left) << none << false << true << true << false << Action::none;
        // With arabic set the directions are mirrored: Left is inward and Right does nothing.
        QTest::newRow("sidebar left into a space (ar)")
            << Pane::sidebar << int(Qt::Key_Left) << none << true << true << true << false << Action::toIdeas;
        QTest::newRow("sidebar right (ar)")
            << Pane::sidebar << int(Qt::Key_Right) << none << true << true << true << false << Action::none;
        // Return is not one of the window's keys in the sidebar.
        QTest::newRow("sidebar return")
            << Pane::sidebar << int(Qt::Key_Return) << none << false << true << true << false << Action::none;

        // In the ideas pane Up and Down move between ideas rather than sidebar rows.
        QTest::newRow("ideas up") << Pane::ideas << int(Qt::Key_Up) << none << false << true << true << false
                                  << Action::previousIdea;
        QTest::newRow("ideas down") << Pane::ideas << int(Qt::Key_Down) << none << false << true << true
                                    << false << Action::nextIdea;
        // Outward from ideas is Left in a left-to-right language and Right in arabic, the mirror
        // of the inward key.
        QTest::newRow("ideas left back (en)") << Pane::ideas << int(Qt::Key_Left) << none << false << true
                                              << true << false << Action::toSidebar;
        QTest::newRow("ideas right back (ar)") << Pane::ideas << int(Qt::Key_Right) << none << true << true
                                               << true << false << Action::toSidebar;
        QTest::newRow("ideas left (ar) is inward")
            << Pane::ideas << int(Qt::Key_Left) << none << true << true << true << false << Action::none;
        // With the sidebar hidden there is nowhere to go back to, so outward yields none.
        QTest::newRow("ideas outward, sidebar hidden")
            << Pane::ideas << int(Qt::Key_Left) << none << false << true << false << false << Action::none;

        // The content pane takes no arrow keys at all.
        QTest::newRow("content up") << Pane::content << int(Qt::Key_Up) << none << false << true << true
                                    << false << Action::none;
        QTest::newRow("content left")
            << Pane::content << int(Qt::Key_Left) << none << false << true << true << false << Action::none;
    }

    // Checks the row's own state, then the same press under two overrides that must always win and
    // yield none.
    void dispatch()
    {
        QFETCH(Pane, pane);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, arabic);
        QFETCH(bool, selectionIsSpace);
        QFETCH(bool, sidebarVisible);
        QFETCH(bool, toastHasAction);
        QFETCH(Action, expected);

        MainKeys::State state;
        state.pane = pane;
        state.arabic = arabic;
        state.selectionIsSpace = selectionIsSpace;
        state.sidebarVisible = sidebarVisible;
        state.toastHasAction = toastHasAction;
        // A press is the key code plus the modifiers, rebuilt from the int column.
        const MainKeys::Press press {key, Qt::KeyboardModifiers(modifiers)};
        QCOMPARE(MainKeys::dispatch(press, state), expected);

        // An open modal or a text with the keyboard takes nothing from the window, ever.
        MainKeys::State modal = state;
        // Only modalOpen changes; every other field is the row's, so the override alone must
        // explain the none.
        modal.modalOpen = true;
        QCOMPARE(MainKeys::dispatch(press, modal), Action::none);
        MainKeys::State typing = state;
        typing.textHasKeyboard = true;
        QCOMPARE(MainKeys::dispatch(press, typing), Action::none);
    }

    // Rows name the current row and the expected one by the words names() produces; delta is the
    // step, +1 down and -1 up.
    void stepTarget_data()
    {
        QTest::addColumn<QString>("current"); // "" for nil
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first down from today") << "today" << 1 << "inbox";
        QTest::newRow("up on the first row stays") << "today" << -1 << "today";
        // Steps clamp at either end of the order instead of wrapping.
        QTest::newRow("down on the last row stays") << "s2" << 1 << "s2";
        // The navigation rows and the spaces form one continuous list: actions is index 2, s1
        // index 3.
        QTest::newRow("from my actions into the spaces") << "actions" << 1 << "s1";
        // An empty current means no destination, which starts from position 0, today, so +1 gives
        // inbox.
        QTest::newRow("nil counts as today") << "" << 1 << "inbox";
        // Search is not in the order, so it too starts from position 0: down gives inbox, and up
        // clamps at today.
        QTest::newRow("search is not in the order: down") << "search" << 1 << "inbox";
        QTest::newRow("search is not in the order: up") << "search" << -1 << "today";
        // "gone" becomes a space that the order does not hold, so it also starts from position 0.
        QTest::newRow("a hidden space counts as position 0") << "gone" << 1 << "inbox";
        QTest::newRow("up from a space") << "s1" << -1 << "actions";
    }

    void stepTarget()
    {
        QFETCH(QString, current);
        QFETCH(int, delta);
        QFETCH(QString, expected);

        // Five rows: three navigation entries then two spaces, the shape sidebarOrder gives when
        // both sections are open.
        const QList<Destination> order {Destination::today(), Destination::inbox(), Destination::actions(),
            Destination::space("s1"), Destination::space("s2")};
        std::optional<Destination> here;
        if (current == "today")
            here = Destination::today();
        else if (current == "actions")
            here = Destination::actions();
        else if (current == "search")
            here = Destination::search();
        else if (!current.isEmpty())
            here = Destination::space(current);
        // The single result is wrapped in a list so names() can render it for the comparison.
        QCOMPARE(names({MainKeys::stepTarget(order, here, delta)}), QStringList {expected});
    }

    void stepTargetOnAnEmptyOrderStays()
    {
        // With nothing to step through, the current destination comes back unchanged.
        QCOMPARE(MainKeys::stepTarget({}, Destination::inbox(), 1), Destination::inbox());
    }

    void sidebarOrderFollowsPinnedAndOpenSections_data()
    {
        // An invalid QVariant means the key is not written at all, so the section keeps its
        // default, which the first row shows is open.
        QTest::addColumn<QVariant>("pinnedOpen");
        QTest::addColumn<QVariant>("spacesOpen");
        QTest::addColumn<QStringList>("expected");

        // Today, inbox and actions lead every expected order, whatever the sections hold.
        const QStringList nav {"today", "inbox", "actions"};
        QTest::newRow("both open") << QVariant() << QVariant()
                                   << nav + QStringList {"p1", "p2", "a", "b", "c"};
        QTest::newRow("pinned collapsed")
            << QVariant(false) << QVariant(true) << nav + QStringList {"a", "b", "c"};
        QTest::newRow("spaces collapsed")
            << QVariant(true) << QVariant(false) << nav + QStringList {"p1", "p2"};
        QTest::newRow("both collapsed") << QVariant(false) << QVariant(false) << nav;
        // A stored value that is not a Boolean leaves both sections open, as if nothing were
        // stored.
        QTest::newRow("a value that is not a Boolean counts as open") << QVariant(
            3.5) << QVariant(QStringLiteral("maybe")) << nav + QStringList {"p1", "p2", "a", "b", "c"};
    }

    void sidebarOrderFollowsPinnedAndOpenSections()
    {
        QFETCH(QVariant, pinnedOpen);
        QFETCH(QVariant, spacesOpen);
        QFETCH(QStringList, expected);

        QSettings settings;
        // Clearing first keeps the previous row's keys from leaking into this one.
        settings.clear();
        if (pinnedOpen.isValid())
            settings.setValue("tarnu.sidebar.pinnedOpen", pinnedOpen);
        if (spacesOpen.isValid())
            settings.setValue("tarnu.sidebar.spacesOpen", spacesOpen);
        // The values are written out before the hub exists and sidebarOrder reads its settings.
        settings.sync();

        FakeBackend::Installed fake;
        Hub hub {fake.backend()};
        // The check always reports connected, so the hub is not held back waiting for a
        // connection.
        hub.setConnectedCheck([] { return true; });
        // The hub starts before the overview is pushed, so the pushed cards reach it.
        hub.start();
        // Newest activity first within each group; "c" carries a null pin and counts as unpinned.
        fake->push("hub:overview", parse(R"({"cards": [
            {"_id": "a", "topic": "A", "lastActivityAt": 500},
            {"_id": "p1", "topic": "P1", "pinnedAt": 1, "lastActivityAt": 400},
            {"_id": "b", "topic": "B", "lastActivityAt": 300},
            {"_id": "p2", "topic": "P2", "pinnedAt": 2, "lastActivityAt": 200},
            {"_id": "c", "topic": "C", "pinnedAt": null, "lastActivityAt": 100}
        ]})"));
        // Pinned cards come first, p1 (400) before p2 (200); then a (500), b (300), c (100); a
        // collapsed section drops its whole group.
        QCOMPARE(names(sidebarOrder(hub)), expected);
        // Clearing again leaves the store empty for whatever runs next.
        settings.clear();
    }
};

// A QCoreApplication is enough: nothing here shows a widget, and the included moc file supplies
// the Q_OBJECT code for the class defined in this file.
QTEST_GUILESS_MAIN(MainKeysTest)
#include "tst_mainkeys.moc"
