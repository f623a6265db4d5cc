// Where the keyboard stands in the main window, driven as a user drives it (clicks, Tab and the
// arrow keys, a reader's Press): the idea list and the sidebar are one Tab stop each, whose row is
// the selected one, the keyboard goes with the arrows and with a moved or removed row, and after
// posting a reply, opening a space from the palette, pressing a row or signing in it lands on the
// control a user expects next. In English and Arabic, at the default and the smallest size.
#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "Shell/ShellRig.h"
#include "Support/HttpStub.h"
#include "Support/ScreenReader.h"
#include "Support/ShowActive.h"
#include "Support/SidebarProbe.h"
#include "Support/SignInViewProbe.h"
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Support/UserInput.h"
#include "Tarnu/App/MenuCommands.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shell/MainView.h"
#include "Tarnu/Shell/RootView.h"
#include "Tarnu/Shell/SearchPill.h"
#include "Tarnu/Shell/SignInView.h"
#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Sidebar/SidebarRow.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/NewIdeaRow.h"
#include "Tarnu/Space/SpaceView.h"
#include "Tarnu/Today/TodayView.h"
#include "Tarnu/Updates/Updates.h"
#include "TarnuCore/Records/Idea.h"

using namespace tarnu;
using namespace tarnu::test;

namespace {

JSON parse(const char *text)
{
    return JSON::parse(QByteArray(text)).value();
}

const char *const kRoom = R"({"_id":"s1","topic":"Night market","currentUserRole":"host"})";
const char *const kIdeas = R"([{"_id":"i1","title":"Night market"},{"_id":"i2","title":"Winter fair"},)"
                           R"({"_id":"i3","title":"Book swap"},{"_id":"i4","title":"Choir"},)"
                           R"({"_id":"i5","title":"Quiz night"}])";

JSON card(const char *id, const char *topic)
{
    return JSON::object({{QStringLiteral("_id"), JSON(QString::fromLatin1(id))},
        {QStringLiteral("topic"), JSON(QString::fromLatin1(topic))}, {QStringLiteral("role"), JSON("host")}});
}

// Two comments by two people, each with its Reply.
JSON comments()
{
    const auto comment = [](const char *id, const char *author, const char *category) {
        return JSON::object({{QStringLiteral("_id"), JSON(QString::fromLatin1(id))},
            {QStringLiteral("type"), JSON("comment")},
            {QStringLiteral("content"),
                JSON::object({{QStringLiteral("text"), JSON("By the river")},
                    {QStringLiteral("category"), JSON(QString::fromLatin1(category))}})},
            {QStringLiteral("authorId"), JSON("u2")},
            {QStringLiteral("authorName"), JSON(QString::fromLatin1(author))},
            {QStringLiteral("_creationTime"), JSON(1.7e12)}});
    };
    return JSON::array({comment("c1", "Layla Haddad", "thought"), comment("c2", "Omar Said", "question")});
}

// An update controller without a feed, for the menu commands.
std::unique_ptr<Updates> noUpdates(const QTemporaryDir &dir)
{
    Updater::Options options;
    options.settingsPath = dir.filePath(QStringLiteral("updates.ini"));
    options.fetch = [](const QUrl &, std::function<void(FeedResponse)>) {};
    options.present = [](const UpdatePrompt &, std::function<void(UpdatePrompt::Choice)>) {};
    options.rolloutGroup = 0;
    return std::make_unique<Updates>([] { return BundleInfo {}; }, options);
}

// The main window as the app builds it, with the menu commands' keys, signed in as "u1", on the
// space "s1" with five ideas, two spaces in the sidebar and the first idea's comments arrived;
// shown and active.
struct Window : ShownMainView {
    QTemporaryDir dir;
    std::unique_ptr<Updates> updates = noUpdates(dir);
    std::unique_ptr<MenuCommands> commands;

    explicit Window(QSize size)
    {
        show(
            JSON::object({{QStringLiteral("_id"), JSON("u1")}, {QStringLiteral("name"), JSON("Ada")}}), size);
        commands = std::make_unique<MenuCommands>(MenuCommands::Sources {rig.session.get(), Prefs::shared(),
                                                      &router, updates.get(), &spaceCommands},
            MenuCommands::Hooks {});
        commands->attach(window.get());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        rig.backend->push(QStringLiteral("hub:overview"),
            JSON::object({{QStringLiteral("cards"),
                JSON::array({card("s1", "Night market"), card("s2", "Winter fair")})}}));
        router.go(Destination::space(QStringLiteral("s1")));
        settle();
        loadSpace();
    }
    ~Window()
    {
        MenuController::shared()->close(Animate::No);
        // The undo toast of a removal ends here, not in the next test.
        if (Toasts::shared()->current())
            Toasts::shared()->runAction();
    }
    void loadSpace(const char *room = kRoom, const char *ideas = kIdeas)
    {
        rig.backend->push(QStringLiteral("spaces:getById"), parse(room));
        rig.backend->push(QStringLiteral("ideas:getBySpace"), parse(ideas));
        settle();
        rig.backend->push(QStringLiteral("blocks:getByIdea"), comments());
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            Stepping::advanceMotion(2);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        pressKey(window.get(), key, modifiers);
        settle();
    }
    void click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, w->height() / 2));
        settle();
    }
    SpaceView *space() const { return window->findChild<SpaceView *>(); }
    IdeaList *list() const { return SpaceViewProbe::ideaList(space()); }
    IdeaRow *row(const char *id) const { return list()->row(QString::fromLatin1(id)); }
    Sidebar *sidebar() const { return window->findChild<Sidebar *>(); }
    QStringList order() const
    {
        QStringList ids;
        for (IdeaRow *r : list()->rows())
            ids << r->ideaId();
        return ids;
    }
    QList<CommentBody *> replies() const { return window->findChildren<CommentBody *>(); }
    static QWidget *focus() { return QApplication::focusWidget(); }
    // The row that has the keyboard, null when the keyboard is elsewhere.
    static IdeaRow *keyboardRow() { return qobject_cast<IdeaRow *>(focus()); }
};

// What a reader learns of a widget now.
QAccessible::State readerState(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->state() : QAccessible::State();
}

void addPlaces()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QSize>("size");
    QTest::newRow("en 1180x780") << "en" << QSize(1180, 780);
    QTest::newRow("en 860x560") << "en" << QSize(860, 560);
    QTest::newRow("ar 1180x780") << "ar" << QSize(1180, 780);
    QTest::newRow("ar 860x560") << "ar" << QSize(860, 560);
}

} // namespace

class KeyboardPlaceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        ScreenReader::start();
        isolateSettings(m_settings);
        Fonts::registerFonts();
        Appearance::shared();
        Stepping::stepMotion(true);
        Accessible::install();
        KeyboardFocus::install();
    }

    void cleanup() { Prefs::shared()->setLocale(QStringLiteral("en")); }

    // ---- the idea list: one Tab stop, its row the selection ---------------------------------------

    void theRowWithTheKeyboardIsTheSelectedRow_data() { addPlaces(); }
    void theRowWithTheKeyboardIsTheSelectedRow()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(locale);
        Window w(size);
        const auto selected = [&] { return SpaceViewProbe::selected(w.space()).value_or(QString()); };

        w.click(w.row("i1"));
        QCOMPARE(Window::keyboardRow(), w.row("i1"));
        QCOMPARE(selected(), QStringLiteral("i1"));
        // Tab leaves the list (for the new-idea row): it never lands on another idea.
        w.press(Qt::Key_Tab);
        QVERIFY(!Window::keyboardRow());
        QCOMPARE(Window::focus(), static_cast<QWidget *>(w.list()->addRow()));
        QCOMPARE(selected(), QStringLiteral("i1"));
        // Shift+Tab comes back at the selected row.
        w.press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Window::keyboardRow(), w.row("i1"));

        // The arrows move selection and keyboard together.
        w.press(Qt::Key_Down);
        w.press(Qt::Key_Down);
        QCOMPARE(selected(), QStringLiteral("i3"));
        QCOMPARE(Window::keyboardRow(), w.row("i3"));
        QVERIFY(KeyboardFocus::shows(w.row("i3")));
        // The reader is told: the row with the keyboard is focused and selected.
        QVERIFY(readerState(w.row("i3")).focused);
        QVERIFY(readerState(w.row("i3")).selected);
        QVERIFY(!readerState(w.row("i1")).selected);

        // Moving acts on that row and keeps the keyboard on it.
        w.press(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.order(),
            QStringList({QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i4"),
                QStringLiteral("i3"), QStringLiteral("i5")}));
        const auto moves = w.rig.backend->mutations(QStringLiteral("ideas:move"));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().args.value(QStringLiteral("ideaId")), ArgValue(QStringLiteral("i3")));
        QCOMPARE(Window::keyboardRow(), w.row("i3"));
        QCOMPARE(selected(), QStringLiteral("i3"));
        // Tab order follows the new order: out and back lands on the moved row.
        w.press(Qt::Key_Tab);
        w.press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Window::keyboardRow(), w.row("i3"));
        w.press(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.order().indexOf(QStringLiteral("i3")), 2);
        QCOMPARE(Window::keyboardRow(), w.row("i3"));

        // Delete acts on that row too; the keyboard goes on with the selection.
        w.press(Qt::Key_Backspace, Qt::ControlModifier);
        const auto removes = w.rig.backend->mutations(QStringLiteral("ideas:remove"));
        QCOMPARE(removes.size(), 1);
        QCOMPARE(removes.first().args.value(QStringLiteral("ideaId")), ArgValue(QStringLiteral("i3")));
        QCOMPARE(selected(), QStringLiteral("i4"));
        QCOMPARE(Window::keyboardRow(), w.row("i4"));
    }

    // The idea with the keyboard removed by someone else: the keyboard stays on the list, on the
    // row shown selected; with nothing left it is on the new-idea row, without a ring it never had.
    void aRemovedRowHandsTheKeyboardToTheSelectedRow_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("tabbed");
        QTest::newRow("clicked, en") << "en" << false;
        QTest::newRow("tabbed, ar") << "ar" << true;
    }
    void aRemovedRowHandsTheKeyboardToTheSelectedRow()
    {
        QFETCH(QString, locale);
        QFETCH(bool, tabbed);
        Prefs::shared()->setLocale(locale);
        Window w(QSize(1180, 780));
        w.click(w.row("i2"));
        if (tabbed) {
            w.press(Qt::Key_Tab);
            w.press(Qt::Key_Backtab, Qt::ShiftModifier);
        }
        QCOMPARE(Window::keyboardRow(), w.row("i2"));

        w.rig.backend->push(QStringLiteral("ideas:getBySpace"),
            parse(R"([{"_id":"i1","title":"Night market"},{"_id":"i3","title":"Book swap"}])"));
        w.settle();
        IdeaRow *row = Window::keyboardRow();
        QVERIFY(row);
        QVERIFY(row->selected());
        QCOMPARE(SpaceViewProbe::detailView(w.space())->ideaId(), row->ideaId());
        QCOMPARE(KeyboardFocus::shows(row), tabbed);

        w.rig.backend->push(QStringLiteral("ideas:getBySpace"), parse("[]"));
        w.settle();
        QCOMPARE(Window::focus(), static_cast<QWidget *>(w.list()->addRow()));
        QCOMPARE(KeyboardFocus::shows(w.list()->addRow()), tabbed);
    }

    // Home, End and the page keys move the selection through a long list as in any list, the
    // keyboard and the view going along; Delete on the row asks what Ctrl+Backspace asks, of those
    // who may edit, with its undo.
    void theListsOwnKeysMoveTheSelectionAndDelete_data() { addPlaces(); }
    void theListsOwnKeysMoveTheSelectionAndDelete()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(locale);
        Window w(size);
        QByteArray many = "[";
        for (int i = 0; i < 300; ++i)
            many += QByteArray(i ? "," : "") + "{\"_id\":\"n" + QByteArray::number(i) + "\",\"title\":\"Idea "
                + QByteArray::number(i) + "\"}";
        w.loadSpace(kRoom, (many + "]").constData());
        const auto selected = [&] { return SpaceViewProbe::selected(w.space()).value_or(QString()); };
        const auto inView = [&](IdeaRow *row) {
            QWidget *viewport = w.list()->scrollArea()->viewport();
            return QRect(QPoint(0, 0), viewport->size())
                .contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()));
        };
        // The ideas stand in the order of their numbers; the list makes rows only near its view.
        const auto at = [&] { return selected().mid(1).toInt(); };

        w.click(w.row("n0"));
        w.press(Qt::Key_End);
        QCOMPARE(selected(), QStringLiteral("n299"));
        QCOMPARE(Window::keyboardRow(), w.row("n299"));
        QVERIFY(inView(w.row("n299")));
        QCOMPARE(SpaceViewProbe::detailView(w.space())->ideaId(), QStringLiteral("n299"));
        w.press(Qt::Key_Home);
        QCOMPARE(selected(), QStringLiteral("n0"));
        QCOMPARE(Window::keyboardRow(), w.row("n0"));
        QVERIFY(inView(w.row("n0")));
        w.press(Qt::Key_PageDown);
        const int page = at();
        QVERIFY2(page > 3, qPrintable(selected()));
        QCOMPARE(Window::keyboardRow(), w.row(qPrintable(selected())));
        QVERIFY(inView(Window::keyboardRow()));
        w.press(Qt::Key_PageDown);
        QCOMPARE(at(), 2 * page);
        w.press(Qt::Key_PageUp);
        QCOMPARE(at(), page);
        QVERIFY(inView(Window::keyboardRow()));

        // Delete: the row's idea to the trash, with the undo toast; the keyboard goes on with the
        // selection.
        const QString gone = selected();
        w.press(Qt::Key_Delete);
        const auto removes = w.rig.backend->mutations(QStringLiteral("ideas:remove"));
        QCOMPARE(removes.size(), 1);
        QCOMPARE(removes.first().args.value(QStringLiteral("ideaId")), ArgValue(gone));
        QVERIFY(Toasts::shared()->hasAction());
        QVERIFY(selected() != gone);
        QCOMPARE(Window::keyboardRow(), w.row(qPrintable(selected())));

        // Someone who may only comment deletes nothing.
        Toasts::shared()->runAction();
        w.loadSpace(R"({"_id":"s1","topic":"Night market","currentUserRole":"commenter"})", kIdeas);
        w.click(w.row("i2"));
        w.press(Qt::Key_Delete);
        QCOMPARE(w.rig.backend->mutations(QStringLiteral("ideas:remove")).size(), 1);
        QCOMPARE(Window::keyboardRow(), w.row("i2"));
    }

    // An arrow the window leaves alone on a row does nothing: the keyboard stays on the row, with
    // the sidebar hidden (no outward step) and towards the detail alike.
    void anArrowTheWindowLeavesAloneDoesNothing_data() { addPlaces(); }
    void anArrowTheWindowLeavesAloneDoesNothing()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(locale);
        Window w(size);
        w.click(SidebarProbe::collapseButton(w.sidebar()));
        QVERIFY(!w.router.sidebarVisible());
        w.click(w.row("i3"));
        QCOMPARE(Window::keyboardRow(), w.row("i3"));
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Left}) {
            w.press(key);
            QCOMPARE(Window::keyboardRow(), w.row("i3"));
            QCOMPARE(SpaceViewProbe::selected(w.space()), std::optional<QString>(QStringLiteral("i3")));
        }
        // The arrows the window does use still work.
        w.press(Qt::Key_Down);
        QCOMPARE(Window::keyboardRow(), w.row("i4"));
    }

    // While a text field has the keyboard, the keys it uses itself are its own: the moves, Ctrl+Z
    // and Ctrl+Backspace leave the ideas alone.
    void theWindowsKeysLeaveATextFieldAlone_data() { addPlaces(); }
    void theWindowsKeysLeaveATextFieldAlone()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(locale);
        Window w(size);
        const QStringList order = w.order();
        w.click(w.row("i2"));
        CommentComposer *composer = SpaceViewProbe::detailView(w.space())->composer();
        QVERIFY(composer);
        QWidget *editor = composer->editor();
        w.click(editor);
        QCOMPARE(Window::focus(), editor);
        typeText(w.window.get(), QStringLiteral("abc"));
        w.settle();
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
            w.press(key, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(Window::focus(), editor);
        }
        w.press(Qt::Key_Backspace, Qt::ControlModifier);
        w.press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Window::focus(), editor);
        QCOMPARE(w.rig.backend->mutations(QStringLiteral("ideas:move")).size(), 0);
        QCOMPARE(w.rig.backend->mutations(QStringLiteral("ideas:remove")).size(), 0);
        QCOMPARE(w.order(), order);

        // Back on the list, the move is the list's again.
        w.click(w.row("i2"));
        w.press(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.rig.backend->mutations(QStringLiteral("ideas:move")).size(), 1);
        QCOMPARE(Window::keyboardRow(), w.row("i2"));
    }

    // The idea on show removed by someone else while the keyboard is elsewhere, or on the last
    // row: the selection, the detail and the keyboard go on to its neighbour together.
    void anIdeaRemovedElsewhereHandsOnToItsNeighbour_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("onTheRow");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("next");
        QTest::newRow("keyboard elsewhere, en") << "en" << false << "i3"
                                                << "i4";
        QTest::newRow("keyboard elsewhere, ar") << "ar" << false << "i3"
                                                << "i4";
        QTest::newRow("keyboard on the last row, en") << "en" << true << "i5"
                                                      << "i4";
        QTest::newRow("keyboard on the last row, ar") << "ar" << true << "i5"
                                                      << "i4";
    }
    void anIdeaRemovedElsewhereHandsOnToItsNeighbour()
    {
        QFETCH(QString, locale);
        QFETCH(bool, onTheRow);
        QFETCH(QString, removed);
        QFETCH(QString, next);
        Prefs::shared()->setLocale(locale);
        Window w(QSize(1180, 780));
        w.click(w.row(qPrintable(removed)));
        // Elsewhere: back from the row to the list's add button.
        if (!onTheRow) {
            w.press(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(Window::focus(), static_cast<QWidget *>(w.list()->addButton()));
        }
        QJsonArray left;
        for (const QString &id : w.order())
            if (id != removed)
                left.append(QJsonObject {{QStringLiteral("_id"), id}, {QStringLiteral("title"), id}});
        w.rig.backend->push(QStringLiteral("ideas:getBySpace"),
            JSON::parse(QJsonDocument(left).toJson(QJsonDocument::Compact)).value());
        w.settle();
        QCOMPARE(SpaceViewProbe::selected(w.space()), std::optional<QString>(next));
        QVERIFY(w.row(qPrintable(next))->selected());
        QCOMPARE(SpaceViewProbe::detailView(w.space())->ideaId(), next);
        if (onTheRow)
            QCOMPARE(Window::keyboardRow(), w.row(qPrintable(next)));
        else
            QCOMPARE(Window::focus(), static_cast<QWidget *>(w.list()->addButton()));
    }

    // ---- the sidebar: the same rule, and the keyboard goes with the arrows between the two -------

    void theSidebarIsOneStopAndTheKeyboardFollowsTheArrows_data() { addPlaces(); }
    void theSidebarIsOneStopAndTheKeyboardFollowsTheArrows()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(locale);
        const bool arabic = locale == QLatin1String("ar");
        Window w(size);
        Sidebar *bar = w.sidebar();
        SidebarRow *spaceRow = SidebarProbe::spaceRow(bar, QStringLiteral("s1"));
        QVERIFY(spaceRow);

        // From the list, Shift+Tab goes back through the sidebar up to its collapse button: of its
        // rows it stops only on the selected space's.
        w.click(w.row("i1"));
        QList<QWidget *> walked;
        for (int i = 0; i < 30 && Window::focus() != SidebarProbe::collapseButton(bar); ++i) {
            w.press(Qt::Key_Backtab, Qt::ShiftModifier);
            walked << Window::focus();
        }
        QCOMPARE(Window::focus(), static_cast<QWidget *>(SidebarProbe::collapseButton(bar)));
        QVERIFY(walked.contains(spaceRow));
        QVERIFY(!walked.contains(SidebarProbe::spaceRow(bar, QStringLiteral("s2"))));
        for (const Destination::Kind kind :
            {Destination::Kind::today, Destination::Kind::inbox, Destination::Kind::actions})
            QVERIFY(!walked.contains(SidebarProbe::pageRow(bar, kind)));
        // The keyboard brought the arrows along: they step the sidebar.
        QCOMPARE(w.router.pane(), Pane::sidebar);

        // Tab on to the space row, then into the ideas with the inward arrow: the keyboard lands
        // on the list's selected row; the outward arrow brings it back.
        for (int i = 0; i < 10 && Window::focus() != spaceRow; ++i)
            w.press(Qt::Key_Tab);
        QCOMPARE(Window::focus(), static_cast<QWidget *>(spaceRow));
        w.press(arabic ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(w.router.pane(), Pane::ideas);
        QCOMPARE(Window::keyboardRow(), w.list()->currentRow());
        QVERIFY(Window::keyboardRow()->selected());
        w.press(arabic ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(w.router.pane(), Pane::sidebar);
        QCOMPARE(Window::focus(), static_cast<QWidget *>(spaceRow));

        // Stepping the sidebar keeps the keyboard on the selected row.
        w.press(Qt::Key_Down);
        QCOMPARE(w.router.selection(), std::optional(Destination::space(QStringLiteral("s2"))));
        QCOMPARE(Window::focus(), static_cast<QWidget *>(SidebarProbe::spaceRow(bar, QStringLiteral("s2"))));
        QVERIFY(SidebarProbe::spaceRow(bar, QStringLiteral("s2"))->selected());
    }

    // ---- the keyboard after common actions -------------------------------------------------------

    void postingAReplyLeavesTheKeyboardOnItsReply_data() { addPlaces(); }
    void postingAReplyLeavesTheKeyboardOnItsReply()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(locale);
        Window w(size);
        const QList<CommentBody *> bodies = w.replies();
        QCOMPARE(bodies.size(), 2);
        CommentBody *second = bodies.at(1);

        // Reply, type, Return: the answer goes, and the keyboard is back on that Reply.
        QTest::mouseClick(second->replyButton(), Qt::LeftButton);
        w.settle();
        QVERIFY(second->replyField()->isAncestorOf(Window::focus()));
        typeText(w.window.get(), QStringLiteral("Yes"));
        w.press(Qt::Key_Return);
        QCOMPARE(w.rig.backend->mutations(QStringLiteral("blocks:addCommentAnswer")).size(), 1);
        QVERIFY(!second->replying());
        QCOMPARE(Window::focus(), static_cast<QWidget *>(second->replyButton()));
        // Escape from the field does the same.
        w.press(Qt::Key_Space);
        QVERIFY(second->replyField()->isAncestorOf(Window::focus()));
        w.press(Qt::Key_Escape);
        QCOMPARE(Window::focus(), static_cast<QWidget *>(second->replyButton()));

        // Each Reply says what it answers.
        const Copy copy = Prefs::shared()->copy();
        QStringList names;
        for (CommentBody *body : bodies)
            names << body->replyButton()->accessibleName();
        QCOMPARE(names.size(), 2);
        QVERIFY(names.at(0) != names.at(1));
        for (const QString &name : names)
            QVERIFY(name != copy[u"mac.reply"]);
        if (locale == QLatin1String("en"))
            QCOMPARE(names.at(0), QStringLiteral("Reply to Layla Haddad's thought, “By the river”"));
        QVERIFY(names.at(1).contains(QStringLiteral("Omar Said")));
        QVERIFY(names.at(1).contains(copy[u"mac.kind.question"].toLower()));
    }

    void aSpaceOpenedFromThePaletteHasTheKeyboardInItsList_data() { addPlaces(); }
    void aSpaceOpenedFromThePaletteHasTheKeyboardInItsList()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        Prefs::shared()->setLocale(locale);
        Window w(size);
        w.router.go(Destination::today());
        w.settle();
        auto *pill = w.window->findChild<SearchPill *>();
        QVERIFY(pill && pill->isVisible());
        w.click(pill);
        QVERIFY(w.router.modal().has_value());
        typeText(w.window.get(), QStringLiteral("Winter"));
        w.settle();
        w.press(Qt::Key_Return);
        QTRY_COMPARE(w.router.selection(), std::optional(Destination::space(QStringLiteral("s2"))));
        w.loadSpace(R"({"_id":"s2","topic":"Winter fair","currentUserRole":"host"})",
            R"([{"_id":"w1","title":"Stalls"},{"_id":"w2","title":"Lights"}])");
        QTRY_COMPARE(Window::keyboardRow(), w.row("w1"));
        QVERIFY(Window::keyboardRow()->selected());
        // The next Tab goes on from the list, not from the top of the window.
        w.press(Qt::Key_Tab);
        QCOMPARE(Window::focus(), static_cast<QWidget *>(w.list()->addRow()));
    }

    void aReadersPressOnARowGivesItTheKeyboard()
    {
        Window w(QSize(1180, 780));
        // The keyboard starts in the open idea (tabbed to a Reply), which the Press replaces.
        IdeaDetail *detail = SpaceViewProbe::detailView(w.space());
        QWidget *reply = w.replies().first()->replyButton();
        w.click(w.row("i1"));
        for (int i = 0; i < 40 && Window::focus() != reply; ++i)
            w.press(Qt::Key_Tab);
        QCOMPARE(Window::focus(), reply);
        QVERIFY(detail->isAncestorOf(Window::focus()));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w.row("i4"));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        w.settle();
        QCOMPARE(SpaceViewProbe::selected(w.space()), std::optional<QString>(QStringLiteral("i4")));
        QCOMPARE(Window::keyboardRow(), w.row("i4"));
        QVERIFY(readerState(w.row("i4")).focused);
        // Another row, while the keyboard is on the list.
        QAccessible::queryAccessibleInterface(w.row("i2"))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        w.settle();
        QCOMPARE(Window::keyboardRow(), w.row("i2"));
    }

    // Signing in through the browser shows today with the keyboard on its first control.
    void afterSignInTheKeyboardIsOnTodaysFirstControl_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void afterSignInTheKeyboardIsOnTodaysFirstControl()
    {
        QFETCH(QString, locale);
        Prefs::shared()->setLocale(locale);
        HttpStub exchange;
        exchange.setHandler(
            [](const HttpStub::Request &) { return HttpStub::Response::json(200, R"({"ticket":"tk_1"})"); });
        SessionRig rig({.httpActionsUrl = exchange.url(), .autoResolve = false});
        Router router;
        Hub hub {&rig.slot};
        rig.session->attach(nullptr, &hub);
        TestObjects own;
        RootView root(nullptr,
            own.objects({.session = rig.session.get(),
                .router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .toasts = Toasts::shared(),
                .backend = &rig.slot}));
        root.resize(1180, 780);
        QVERIFY(showActive(root));
        rig.startSignedOut();
        auto *signIn = qobject_cast<SignInView *>(root.screenWidget());
        QVERIFY(signIn);
        // The user picks a provider; the browser hands the sign-in back.
        TarnuButton *google = SignInViewProbe::providerButton(signIn, 0);
        QTest::mouseClick(google, Qt::LeftButton);
        QVERIFY(rig.session->waitingForBrowser());
        const QString state = QUrlQuery(rig.opened.last()).queryItemValue(QStringLiteral("state"));
        rig.auth->tokenAnswers = {FakeAuth::Answer::token(QStringLiteral("jwt-1"))};
        rig.session->handleCallback(
            QUrl(QStringLiteral("tarnu://auth/callback?code=c1&state=%1").arg(state)));
        QTRY_COMPARE(root.screen(), RootView::Screen::main);
        auto *today = root.findChild<TodayView *>();
        QVERIFY(today);
        QTRY_VERIFY(Window::focus() && today->isAncestorOf(Window::focus()));
        QCOMPARE(Window::focus(), today->findChild<QWidget *>(QStringLiteral("newSpace")));
        QVERIFY(!Window::focus()->accessibleName().isEmpty()
            || !QAccessible::queryAccessibleInterface(Window::focus())->text(QAccessible::Name).isEmpty());
    }
};

QTEST_MAIN(KeyboardPlaceTest)
#include "tst_keyboardplace.moc"
