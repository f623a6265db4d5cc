// What a screen reader finds on the space screen: the idea list, an open idea with a body of
// headings, lists, tasks and a link, a card of every block kind, the composer and the add-block
// sheet, walked through Qt's QAccessible API. Roles, names and states come from tables; every
// action is invoked as a reader invokes it, and must send the write a click sends (seen on the
// fake backend) or show what a click shows.
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "Shell/ShellRig.h"
#include "Support/AccessTree.h"
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Tarnu/AddBlock/AddBlockMenu.h"
#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shell/MainView.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/SpaceView.h"

using namespace tarnu;
using namespace tarnu::test;

namespace {

// Unwraps the parse result with value() and no check, so every text passed here must be
// well-formed JSON. Each fixture in this file is a literal written for that.
JSON parse(const char *text)
{
    return JSON::parse(QByteArray(text)).value();
}

// Each raw string keeps to one line: moc loses its way in one that spans lines.
const char *const kRoom = R"({"_id":"s1","topic":"Night market","currentUserRole":"host"})";
// Only i1 carries a status and an author. The controls table expects i2 to read "2, Open", so an
// idea without a status is shown as open, and the leading number is its place in the list.
const char *const kIdeas
    = R"([)"
      R"({"_id":"i1","title":"Night market","status":"exploring","authorName":"Layla Haddad"},)"
      R"({"_id":"i2","title":"Winter fair"},)"
      R"({"_id":"i3","title":"Book swap"}])";

// A body with two headings, a paragraph with a link, a numbered list holding a bullet list, and
// a task list.
const char *const kBody
    = R"({"type":"doc","content":[)"
      R"({"type":"heading","attrs":{"level":1},"content":[{"type":"text","text":"Plan"}]},)"
      R"({"type":"paragraph","content":[{"type":"text","text":"Read the "},)"
      R"({"type":"text","text":"brief","marks":[{"type":"link","attrs":{"href":"https://example.org/brief"}}]},)"
      R"({"type":"text","text":" first."}]},)"
      R"({"type":"heading","attrs":{"level":3},"content":[{"type":"text","text":"Steps"}]},)"
      R"({"type":"orderedList","content":[)"
      R"({"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"Find a hall"}]}]},)"
      R"({"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"Invite people"}]},)"
      R"({"type":"bulletList","content":[)"
      R"({"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"Neighbours"}]}]}]}]}]},)"
      R"({"type":"taskList","content":[)"
      R"({"type":"taskItem","attrs":{"checked":true},"content":[{"type":"paragraph","content":[{"type":"text","text":"Ask the council"}]}]},)"
      R"({"type":"taskItem","attrs":{"checked":false},"content":[{"type":"paragraph","content":[{"type":"text","text":"Print posters"}]}]}]}]})";

// One block of every kind, all by someone else.
JSON blocks()
{
    // Every block is written by "u2" while the window signs in as "u1", so no card is the reader's
    // own. All share one creation time. The content text is parsed into a nested object, not kept
    // as a string.
    const auto block = [](const char *id, const char *type, const char *content) {
        return JSON::object({{QStringLiteral("_id"), JSON(QString::fromLatin1(id))},
            {QStringLiteral("type"), JSON(QString::fromLatin1(type))},
            {QStringLiteral("content"), parse(content)}, {QStringLiteral("authorId"), JSON("u2")},
            {QStringLiteral("authorName"), JSON("Layla Haddad")},
            {QStringLiteral("_creationTime"), JSON(1.7e12)}});
    };
    // Card names come from these records. The comment's category "support" gives "Support", and
    // the file card's own words are its fileName, as the "File by Layla Haddad, “plan.pdf”" row
    // expects. In the poll, u1 already holds a vote on option 1, which is why the Friday check box
    // starts checked.
    return JSON::array({
        block("c1", "comment",
            R"({"text":"By the river","category":"support","agrees":["u2"],)"
            R"("answers":[{"_id":"a1","authorName":"Omar Said","text":"Agreed"}]})"),
        block("p1", "poll",
            R"({"question":"Which night?","status":"open","options":[)"
            R"({"id":1,"text":"Friday","votes":["u1"]},{"id":2,"text":"Saturday","votes":[]}]})"),
        block("k1", "checklist",
            R"({"title":"Before","items":[{"id":1,"text":"Book the hall","status":"todo","checked":false},)"
            R"({"id":2,"text":"Tell the press","status":"done","checked":true}]})"),
        block("d1", "highlight", R"({"text":"We go on Friday","rationale":"Most votes","status":"draft"})"),
        block("l1", "link", R"({"url":"https://example.org/map","title":"Map","note":""})"),
        block("t1", "pros-cons", R"({"pros":[{"text":"Cheap"}],"cons":[{"text":"Cold"}]})"),
        block("f1", "file", R"({"fileName":"plan.pdf"})"),
        block("m1", "timer", R"({"status":"stopped"})"),
    });
}

// The main window on the space "s1" as the app builds it, signed in as "u1", with the first idea
// open: its body and its blocks have arrived.
struct Window : ShownMainView {
    // Every URL handed to Opener while this window lives, in order, so a test can check what a
    // link press opened.
    QList<QUrl> opened;

    // The default height fits the idea column. pressShowsAControlOutOfViewFirst passes a shorter
    // size to push the add-block button below the fold.
    explicit Window(QSize size = QSize(1180, 780))
    {
        // The handler captures this, so the destructor resets it before the window goes away.
        Opener::setHandler([this](const QUrl &url) { opened << url; });
        // Signs in as "u1" named "Ada"; the fixtures' votes and agrees are measured against this
        // id.
        show(
            JSON::object({{QStringLiteral("_id"), JSON("u1")}, {QStringLiteral("name"), JSON("Ada")}}), size);
        // Order matters here. The route is set and settled, then the space and its ideas arrive,
        // and only once the detail view exists are the body and blocks pushed. On failure, QVERIFY
        // records it and leaves the constructor early.
        router.go(Destination::space(QStringLiteral("s1")));
        settle();
        // push answers the named query with this record, as a server reply would.
        rig.backend->push(QStringLiteral("spaces:getById"), parse(kRoom));
        rig.backend->push(QStringLiteral("ideas:getBySpace"), parse(kIdeas));
        settle();
        QVERIFY(detail());
        rig.backend->push(QStringLiteral("ideas:getBodiesByIdeas"),
            JSON::array({JSON::object({{QStringLiteral("bodyJson"), JSON(QString::fromUtf8(kBody))}})}));
        rig.backend->push(QStringLiteral("blocks:getByIdea"), blocks());
        settle();
    }
    // MenuController and Toasts are shared across tests. The menu is closed without animation and
    // a pending toast's action is run, so neither is still showing when the next test builds its
    // window.
    ~Window()
    {
        MenuController::shared()->close(Animate::No);
        if (Toasts::shared()->current())
            Toasts::shared()->runAction();
        Opener::setHandler({});
    }
    // Motion only moves when stepped, because initTestCase turns stepping on. Each round advances
    // it and then delivers posted events, so work posted in one round runs in the next. Tests call
    // this after every action before reading the tree.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            Stepping::advanceMotion(2);
            QCoreApplication::sendPostedEvents();
        }
    }
    // findChild returns the first match or null. detail() is null until the ideas have arrived and
    // one is open.
    SpaceView *space() const { return window->findChild<SpaceView *>(); }
    IdeaDetail *detail() const { return window->findChild<IdeaDetail *>(); }
    // The whole window's accessible tree, flattened into one list in walk order.
    QList<Node> nodes() const { return tree(window.get()); }
    // The one shown node with this role and name.
    Node node(QAccessible::Role role, const QString &name) const
    {
        // Zero matches and duplicates both give an empty Node after a warning, so callers'
        // QVERIFY(n.iface) fails on an ambiguous name. "New idea" has two matches, which is why
        // shortcutsReadInThisDesktopsForm calls find directly.
        const QList<Node> found = find(nodes(), role, name);
        if (found.size() != 1)
            qWarning() << found.size() << "nodes of role" << role << "named" << name;
        return found.size() == 1 ? found.first() : Node {};
    }
    // The writes the screen sent, without the ones the session and the space make on their own.
    QList<FakeBackend::MutationRecord> writes() const
    {
        // Keeps only "blocks:" and "ideas:" mutations. An empty result means the screen itself
        // sent nothing.
        QList<FakeBackend::MutationRecord> out;
        for (const auto &m : rig.backend->mutations())
            if (m.name.startsWith(u"blocks:") || m.name.startsWith(u"ideas:"))
                out << m;
        return out;
    }
};

// U+2066 to U+2069 are the Unicode bidirectional isolate controls. A name holding one would be
// read aloud with stray marks.
bool hasIsolate(const QString &text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
}

} // namespace

// QTest columns and QFETCH need the enum registered as a metatype.
Q_DECLARE_METATYPE(QAccessible::Role)

class SpaceAccessibilityTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    // Settings are redirected to the temporary directory before anything reads preferences.
    // Stepped motion and the accessibility install are set up once, before any window is made.
    void initTestCase()
    {
        isolateSettings(m_settings);
        Fonts::registerFonts();
        Appearance::shared();
        Stepping::stepMotion(true);
        Accessible::install();
    }

    // namesInBothLanguages switches to Arabic, so every test starts again from English.
    void init() { Prefs::shared()->setLocale(QStringLiteral("en")); }

    void controls_data()
    {
        // Each row names one node by role and name. It lists states that must be present and
        // states that must be absent, and gives the first action it offers.
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("action"); // the first action offered; empty for none
        using L = QStringList;
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        // The idea list.
        QTest::newRow("list of ideas") << QAccessible::List << "Ideas"
                                       << "" << L {} << L {} << "";
        // The open idea is selected and focusable but not checkable. Selection is not reported as
        // a checked state.
        QTest::newRow("open idea") << QAccessible::ListItem << "Night market"
                                   << "1, Exploring" << L {"selectable", "selected", "focusable"}
                                   << L {"checkable", "checked"} << press;
        QTest::newRow("other idea") << QAccessible::ListItem << "Winter fair"
                                    << "2, Open" << L {"selectable"} << L {"selected", "checkable"} << press;
        // The idea's title heads it.
        QTest::newRow("idea title") << QAccessible::Heading << "Night market"
                                    << "" << L {"focusable"} << L {}
                                    << QAccessibleActionInterface::setFocusAction();
        // The idea's header and foot: buttons that open menus say so.
        QTest::newRow("status tag") << QAccessible::Button << "Exploring"
                                    << "Opens a menu" << L {"hasPopup"} << L {"checkable"} << press;
        // Its press is checked by pressShowsAControlOutOfViewFirst, which scrolls the button into
        // view first.
        QTest::newRow("add block") << QAccessible::Button << "Add block"
                                   << "Opens a menu" << L {"hasPopup"} << L {} << press;
        // Each card's menu button names its card, by its own words too.
        QTest::newRow("poll menu") << QAccessible::Button << "More: Poll by Layla Haddad, “Which night?”"
                                   << "Opens a menu" << L {"hasPopup"} << L {} << press;
        // The card's own text follows its kind and author, so two cards of one kind by one person
        // still get different names.
        QTest::newRow("comment menu")
            << QAccessible::Button << "More: Support by Layla Haddad, “By the river”"
            << "Opens a menu" << L {"hasPopup"} << L {} << press;
        QTest::newRow("file menu") << QAccessible::Button << "More: File by Layla Haddad, “plan.pdf”"
                                   << "Opens a menu" << L {"hasPopup"} << L {} << press;
        // The comment's actions.
        // Agree names its comment as Reply does; the count it shows is its description.
        QTest::newRow("agree, a toggle button")
            << QAccessible::Button << "Agree with Layla Haddad's support, “By the river”"
            << "Agree 1" << L {"checkable"} << L {"checked"} << toggle;
        // Reply names what it answers, as More does: many comments show at once.
        QTest::newRow("reply, a push button")
            << QAccessible::Button << "Reply to Layla Haddad's support, “By the river”"
            << "" << L {} << L {"checkable", "checked"} << press;
        // Poll options and checklist rows: check boxes with the record's state.
        QTest::newRow("my option") << QAccessible::CheckBox << "Friday"
                                   << "Votes: 1" << L {"checkable", "checked"} << L {} << toggle;
        QTest::newRow("other option") << QAccessible::CheckBox << "Saturday"
                                      << "Votes: 0" << L {"checkable"} << L {"checked"} << toggle;
        QTest::newRow("open item") << QAccessible::CheckBox << "Book the hall"
                                   << "" << L {"checkable"} << L {"checked"} << toggle;
        QTest::newRow("done item") << QAccessible::CheckBox << "Tell the press"
                                   << "" << L {"checkable", "checked"} << L {} << toggle;
        QTest::newRow("finalize") << QAccessible::Button << "Finalize"
                                  << "" << L {} << L {} << press;
        // The body.
        QTest::newRow("first heading") << QAccessible::Heading << "Plan"
                                       << "Level 1" << L {} << L {} << "";
        QTest::newRow("third-level heading") << QAccessible::Heading << "Steps"
                                             << "Level 3" << L {} << L {} << "";
        QTest::newRow("paragraph") << QAccessible::Paragraph << "Read the brief first."
                                   << "" << L {} << L {} << "";
        // The link's address is its description, and it can take focus on its own, unlike the
        // paragraph around it.
        QTest::newRow("link") << QAccessible::Link << "brief"
                              << "https://example.org/brief" << L {"focusable", "linked"} << L {} << press;
        QTest::newRow("numbered item") << QAccessible::ListItem << "Find a hall"
                                       << "" << L {} << L {"checkable"} << "";
        QTest::newRow("nested item") << QAccessible::ListItem << "Neighbours"
                                     << "" << L {} << L {} << "";
        // Task items are list items that carry checkable and checked states without offering a
        // toggle action.
        QTest::newRow("done task") << QAccessible::ListItem << "Ask the council"
                                   << "" << L {"checkable", "checked"} << L {} << "";
        QTest::newRow("open task") << QAccessible::ListItem << "Print posters"
                                   << "" << L {"checkable"} << L {"checked"} << "";
    }
    void controls()
    {
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QStringList, states);
        QFETCH(QStringList, absent);
        QFETCH(QString, action);
        // A fresh window per row, so no row sees another's focus, menus or writes.
        Window w;
        // A card the column has not made yet reads as a light item ("File, Layla Haddad"): a reader
        // moves into it first, as it would to reach a control inside.
        if (name.startsWith(QStringLiteral("More: "))) {
            QString card = name.mid(6);
            card = card.left(card.indexOf(QStringLiteral(", “")))
                       .replace(QStringLiteral(" by "), QStringLiteral(", "));
            // Only a grouping that offers setFocus is a card not yet made. Focusing it and
            // settling builds the card, after which the button can be found. If no such item
            // exists, the card is already built and the lookup goes straight on.
            for (const Node &item : w.nodes()) {
                if (item.role == QAccessible::Grouping && item.name == card
                    && item.actions.contains(QAccessibleActionInterface::setFocusAction())) {
                    item.iface->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
                    w.settle();
                    break;
                }
            }
        }
        const Node n = w.node(role, name);
        QVERIFY(n.iface);
        QCOMPARE(n.description, description);
        for (const QString &s : states)
            QVERIFY2(n.states.contains(s), qPrintable(name + QStringLiteral(" lacks ") + s));
        for (const QString &s : absent)
            QVERIFY2(!n.states.contains(s), qPrintable(name + QStringLiteral(" has ") + s));
        // value(0) yields an empty string when no action is offered, matching the rows that expect
        // none.
        QCOMPARE(n.actions.value(0), action);
    }

    void theBodyReadsAsADocument()
    {
        Window w;
        // Walks only the body view, so the first node is taken as the body itself.
        const QList<Node> nodes = tree(w.detail()->bodyView());
        const auto child = [](const Node &n, int i) { return n.iface->child(i); };
        // Top level: two headings, a paragraph, a numbered list and a task list, in reading order.
        const Node body = nodes.first();
        // Five matches the top-level nodes of kBody: heading, paragraph, heading, ordered list and
        // task list.
        QCOMPARE(body.iface->childCount(), 5);
        const QList<QAccessible::Role> top {QAccessible::Heading, QAccessible::Paragraph,
            QAccessible::Heading, QAccessible::List, QAccessible::List};
        for (int i = 0; i < top.size(); ++i)
            QCOMPARE(child(body, i)->role(), top.at(i));
        // The numbered list holds two items; the second holds its own list.
        QAccessibleInterface *numbered = child(body, 3);
        QCOMPARE(numbered->childCount(), 2);
        QCOMPARE(numbered->child(1)->text(QAccessible::Name), QStringLiteral("Invite people"));
        QCOMPARE(numbered->child(1)->childCount(), 1);
        QCOMPARE(numbered->child(1)->child(0)->role(), QAccessible::List);
        // The link sits in its paragraph, where it is drawn.
        QAccessibleInterface *paragraph = child(body, 1);
        // The paragraph's plain text runs are not children; the link is its one child.
        QCOMPARE(paragraph->childCount(), 1);
        QAccessibleInterface *link = paragraph->child(0);
        // Accessible rects are in screen coordinates, so the body view's widget rect is moved by
        // mapToGlobal before the paragraph is tested against it.
        QVERIFY(paragraph->rect().contains(link->rect()));
        QVERIFY(w.detail()
                    ->bodyView()
                    ->rect()
                    .translated(w.detail()->bodyView()->mapToGlobal(QPoint()))
                    .contains(paragraph->rect()));
        // No isolate marks and no nameless leaves.
        for (const Node &n : nodes) {
            QVERIFY(!hasIsolate(n.name));
            if (n.role != QAccessible::Separator && n.iface != body.iface)
                QVERIFY2(!n.name.isEmpty() || n.iface->childCount() > 0, qPrintable(QString::number(n.role)));
        }
    }

    void tabReachesTheLinkAndPressOpensIt()
    {
        Window w;
        Events events;
        BodyView *body = w.detail()->bodyView();
        // Tab from the status tag goes on to the body's link.
        QTest::mouseClick(w.detail()->statusMenu(), Qt::LeftButton);
        MenuController::shared()->close(Animate::No);
        w.settle();
        // At most eight presses, so a focus chain that never reaches the body fails instead of
        // looping.
        for (int i = 0; i < 8 && !body->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(body->hasFocus());
        // Index 0 is the body's first and only link.
        QCOMPARE(body->focusedLink(), 0);
        QVERIFY(events.has(QAccessible::Focus, QStringLiteral("brief")));
        const Node link = w.node(QAccessible::Link, QStringLiteral("brief"));
        QVERIFY(link.states.contains(QLatin1String("focused")));
        // A press runs through Opener, so the URL lands in the window's opened list.
        link.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(w.opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/brief"))});
    }

    void actionsSendWhatAClickSends_data()
    {
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("mutation");
        QTest::addColumn<QByteArray>("args");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        // Saturday has no votes, so a toggle sends on:true. Friday holds u1's vote, so its toggle
        // sends on:false. The checklist rows send only the item id, whichever way they go.
        QTest::newRow("vote") << QAccessible::CheckBox << "Saturday" << toggle << "blocks:setPollVote"
                              << QByteArray(R"({"blockId":"p1","on":true,"optionId":2})");
        QTest::newRow("withdraw a vote")
            << QAccessible::CheckBox << "Friday" << toggle << "blocks:setPollVote"
            << QByteArray(R"({"blockId":"p1","on":false,"optionId":1})");
        QTest::newRow("tick") << QAccessible::CheckBox << "Book the hall" << toggle
                              << "blocks:toggleChecklistItem" << QByteArray(R"({"blockId":"k1","itemId":1})");
        QTest::newRow("untick") << QAccessible::CheckBox << "Tell the press" << toggle
                                << "blocks:toggleChecklistItem"
                                << QByteArray(R"({"blockId":"k1","itemId":2})");
        // c1's agrees hold only u2, so u1 agreeing sends on:true.
        QTest::newRow("agree") << QAccessible::Button << "Agree with Layla Haddad's support, “By the river”"
                               << toggle << "blocks:setCommentAgree"
                               << QByteArray(R"({"blockId":"c1","on":true})");
        QTest::newRow("finalize") << QAccessible::Button << "Finalize" << press << "blocks:finalizeDecision"
                                  << QByteArray(R"({"blockId":"d1"})");
    }
    void actionsSendWhatAClickSends()
    {
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(QString, mutation);
        QFETCH(QByteArray, args);
        Window w;
        const Node before = w.node(role, name);
        QVERIFY(before.iface);
        // Loading the window must send no writes under these prefixes, so the one counted below is
        // the action's.
        QVERIFY(w.writes().isEmpty());
        before.iface->actionInterface()->doAction(action);
        w.settle();
        const auto writes = w.writes();
        // Exactly one write. argsJson is compared as exact bytes, so the expected text fixes key
        // order and spacing.
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().name, mutation);
        QCOMPARE(writes.first().argsJson, args);
        // Nothing shows as done before the server says so: the state is still the record's.
        const Node after = w.node(role, name);
        QVERIFY(after.iface);
        // The fake backend sends no updated record, so the checked state must match the state
        // before the action.
        QCOMPARE(after.states.contains(QLatin1String("checked")),
            before.states.contains(QLatin1String("checked")));
    }

    void actionsShowWhatAClickShows()
    {
        Window w;
        const QString press = QAccessibleActionInterface::pressAction();
        // Reply opens the field, named, and puts the keys in it.
        w.node(QAccessible::Button, QStringLiteral("Reply to Layla Haddad's support, “By the river”"))
            .iface->actionInterface()
            ->doAction(press);
        w.settle();
        // QTRY waits because focus may move to the reply field only after later events.
        QTRY_VERIFY(QApplication::focusWidget()
            && QApplication::focusWidget()->accessibleName() == QLatin1String("Reply"));
        // Exactly one editable field named "Reply", the one just opened.
        QCOMPARE(find(w.nodes(), QAccessible::EditableText, QStringLiteral("Reply")).size(), 1);

        // A card's menu button opens the card's menu under it.
        w.node(QAccessible::Button, QStringLiteral("More: Poll by Layla Haddad, “Which night?”"))
            .iface->actionInterface()
            ->doAction(press);
        w.settle();
        QVERIFY(MenuController::isOpen());
        MenuController::shared()->close(Animate::No);
        w.settle();

        // The status tag opens the status menu.
        w.node(QAccessible::Button, QStringLiteral("Exploring")).iface->actionInterface()->doAction(press);
        w.settle();
        QVERIFY(MenuController::isOpen());
        MenuController::shared()->close(Animate::No);
        w.settle();

        // Another idea row opens that idea, and is then the selected one.
        w.node(QAccessible::ListItem, QStringLiteral("Winter fair"))
            .iface->actionInterface()
            ->doAction(press);
        w.settle();
        // The probe reads the space's selected idea id. Pressing "Winter fair" moves it from i1 to
        // i2.
        QCOMPARE(SpaceViewProbe::selected(w.space()), std::optional<QString>(QStringLiteral("i2")));
        QVERIFY(w.node(QAccessible::ListItem, QStringLiteral("Winter fair"))
                    .states.contains(QLatin1String("selected")));
        QVERIFY(!w.node(QAccessible::ListItem, QStringLiteral("Night market"))
                     .states.contains(QLatin1String("selected")));
        // Opening another idea sends nothing under "blocks:" or "ideas:".
        QVERIFY(w.writes().isEmpty());
    }

    void theKindPickerIsAGroupOfRadioButtons()
    {
        Window w;
        CommentComposer *composer = w.detail()->composer();
        // The click lands inside the composer, and the kind picker is only looked for after it.
        QTest::mouseClick(composer, Qt::LeftButton, {}, QPoint(20, 20));
        w.settle();
        const Node group = w.node(QAccessible::Grouping, QStringLiteral("Comment kind"));
        QVERIFY(group.iface);
        // The group holds four radio buttons, with "Thought" checked at first.
        QCOMPARE(group.iface->childCount(), 4);
        const Node thought = w.node(QAccessible::RadioButton, QStringLiteral("Thought"));
        QVERIFY(thought.states.contains(QLatin1String("checked")));
        const Node question = w.node(QAccessible::RadioButton, QStringLiteral("Question"));
        QVERIFY(!question.states.contains(QLatin1String("checked")));
        // The radio state is read again straight away, with no settle.
        question.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(w.node(QAccessible::RadioButton, QStringLiteral("Question"))
                    .states.contains(QLatin1String("checked")));
        QVERIFY(!w.node(QAccessible::RadioButton, QStringLiteral("Thought"))
                     .states.contains(QLatin1String("checked")));
        // The post button gives its keys in this desktop's form, and posts the chosen kind.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Why Friday?"));
        const Node post = w.node(QAccessible::Button, QStringLiteral("Post"));
        // The shortcut is read as Qt's text form, "Ctrl+Enter".
        QCOMPARE(post.shortcut, QStringLiteral("Ctrl+Enter"));
        post.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        w.settle();
        // The write may arrive after later events, hence QTRY.
        QTRY_COMPARE(w.writes().size(), 1);
        QCOMPARE(w.writes().first().name, QStringLiteral("blocks:create"));
        // The category may sit inside a nested JSON string, with escaped quotes, or directly in
        // the arguments. Either form passes.
        QVERIFY(w.writes().first().argsJson.contains(R"(\"category\":\"question\")")
            || w.writes().first().argsJson.contains(R"("category":"question")"));
    }

    void shortcutsReadInThisDesktopsForm()
    {
        Window w;
        // find, not node(), because two buttons share this name.
        const QList<Node> newIdea = find(w.nodes(), QAccessible::Button, QStringLiteral("New idea"));
        QCOMPARE(newIdea.size(), 2); // the header's button and the row at the foot
        for (const Node &n : newIdea) {
            QCOMPARE(n.shortcut, QStringLiteral("Ctrl+Shift+N"));
            // U+2318 is the command-key sign. No description may carry it in place of the text
            // form.
            QVERIFY(!n.description.contains(QChar(0x2318)));
        }
    }

    void pressShowsAControlOutOfViewFirst()
    {
        // A short window: the add-block button lies below the fold of the idea column.
        Window w(QSize(1180, 520));
        // The idea column's scroll area. Visibility is judged against its viewport, not the
        // window.
        auto *scroll = w.detail()->scrollArea();
        auto *add = w.window->findChild<AddBlockMenu *>();
        QVERIFY(add);
        const auto shown = [&] {
            // Maps the button's corner into viewport coordinates; it counts as shown only when
            // wholly inside.
            const QRect r(add->mapTo(scroll->viewport(), QPoint()), add->size());
            return scroll->viewport()->rect().contains(r);
        };
        // In the short window the button starts partly or wholly out of view.
        QVERIFY(!shown());
        w.node(QAccessible::Button, QStringLiteral("Add block"))
            .iface->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        w.settle();
        // The press scrolled the column to the button before opening its menu.
        QVERIFY(shown());
        QVERIFY(MenuController::isOpen());
    }

    void namesInBothLanguages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("pollMenu");
        QTest::addColumn<QString>("level");
        QTest::newRow("en") << "en"
                            << "More: Poll by Layla Haddad, “Which night?”"
                            << "Level 1";
        // The Arabic row expects the same names from the Arabic copy, with its own quotation marks
        // and comma.
        QTest::newRow("ar") << "ar" << QString::fromUtf8("المزيد: استطلاع من Layla Haddad، «Which night?»")
                            << QString::fromUtf8("المستوى 1");
    }
    void namesInBothLanguages()
    {
        QFETCH(QString, locale);
        QFETCH(QString, pollMenu);
        QFETCH(QString, level);
        Window w;
        // The locale changes after the window is built, so names must follow a live switch.
        Prefs::shared()->setLocale(locale);
        w.settle();
        const Copy &copy = Prefs::shared()->copy();
        // The poll label equals "Poll" only in English, which proves the switch took effect.
        QCOMPARE(copy[u"ui.inserter.poll"] == QLatin1String("Poll"), locale == u"en");
        QVERIFY(w.node(QAccessible::Button, pollMenu).iface);
        QCOMPARE(w.node(QAccessible::Heading, QStringLiteral("Plan")).description, level);
        QStringList faults;
        for (const Node &n : w.nodes()) {
            // Invisible nodes are skipped; only what a reader can reach counts.
            if (n.states.contains(QLatin1String("invisible")))
                continue;
            if (hasIsolate(n.name) || hasIsolate(n.description))
                faults << n.name;
            // Avatars beside a name and the "·" between name and time are not items.
            if (n.role == QAccessible::Graphic || n.name == QStringLiteral("·"))
                faults << QStringLiteral("decoration: ") + n.name;
            // Every shown leaf is something with a name.
            if (n.iface->childCount() == 0 && n.role != QAccessible::Separator
                && n.role != QAccessible::Splitter) {
                // Nodes without a QObject are reported as "part".
                const char *type = n.iface->object() ? n.iface->object()->metaObject()->className() : "part";
                if (n.role == QAccessible::Client)
                    faults << QStringLiteral("a filler: ") + QString::fromLatin1(type);
                else if (n.name.isEmpty())
                    faults << QStringLiteral("no name: %1 %2").arg(n.role).arg(QString::fromLatin1(type));
            }
        }
        // All faults are gathered first so a single failure lists every one.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void theSheetIsADialogWithNamedFields_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("hints");
        // The kind goes in as an int and is cast back to NewBlockKind. "fields" are accessible
        // names, "hints" the descriptions the placeholders give.
        QTest::newRow("poll") << int(NewBlockKind::poll) << "Poll"
                              << QStringList {"Question", "Option 1", "Option 2"}
                              << QStringList {"Ask a question", "Option 1", "Option 2"};
        QTest::newRow("checklist") << int(NewBlockKind::checklist) << "Checklist"
                                   << QStringList {"Title", "Action 1", "Action 2"}
                                   << QStringList {"Checklist title (optional)", "Action 1", "Action 2"};
        QTest::newRow("decision") << int(NewBlockKind::highlight) << "Decision"
                                  << QStringList {"Decision", "Reasoning"}
                                  << QStringList {
                                         "What did you decide?", "Why? Add the reasoning (optional)"};
        QTest::newRow("link") << int(NewBlockKind::link) << "Link" << QStringList {"Address", "Title"}
                              << QStringList {"https://", "Title (optional)"};
    }
    void theSheetIsADialogWithNamedFields()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, hints);
        Window w;
        // Opens the sheet straight through the router, for idea i1.
        w.router.setModal(Modal::addBlock(NewBlockKind(kind), QStringLiteral("i1")));
        w.settle();
        // One snapshot of the tree. Cancel below is found in it, even after the poll branch adds a
        // row.
        QList<Node> nodes = w.nodes();
        const QList<Node> dialogs = find(nodes, QAccessible::Dialog, title);
        QCOMPARE(dialogs.size(), 1);
        // Its fields, named by their labels and described by their placeholders, in the order they
        // stand.
        QStringList shown;
        // Keeps visible editable fields inside the dialog's widget, in walk order, which must be
        // the order they stand.
        for (const Node &n : nodes)
            if (n.role == QAccessible::EditableText && !n.states.contains(QLatin1String("invisible"))
                && n.iface->object() && dialogs.first().iface->object()
                && static_cast<QWidget *>(dialogs.first().iface->object())
                       ->isAncestorOf(static_cast<QWidget *>(n.iface->object())))
                shown << n.name;
        QCOMPARE(shown, fields);
        // Each field name must be unique in the whole window, with its placeholder as its
        // description.
        for (int i = 0; i < fields.size(); ++i) {
            const QList<Node> found = find(nodes, QAccessible::EditableText, fields.at(i));
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first().description, hints.at(i));
        }
        if (NewBlockKind(kind) == NewBlockKind::poll) {
            // Press on the add button adds a row, named by its number.
            const Node addOption = find(nodes, QAccessible::Button, QStringLiteral("Add option")).value(0);
            QVERIFY(addOption.iface);
            // It is read after the rows it stands under.
            const auto at = [&nodes](QAccessible::Role role, const QString &name) {
                for (int i = 0; i < nodes.size(); ++i)
                    if (nodes.at(i).role == role && nodes.at(i).name == name)
                        return i;
                return -1;
            };
            QVERIFY(at(QAccessible::Button, QStringLiteral("Add option"))
                > at(QAccessible::EditableText, QStringLiteral("Option 2")));
            addOption.iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            w.settle();
            // The new row takes the next number, "Option 3".
            QCOMPARE(find(w.nodes(), QAccessible::EditableText, QStringLiteral("Option 3")).size(), 1);
        }
        // Cancel closes the sheet and sends nothing.
        find(nodes, QAccessible::Button, QStringLiteral("Cancel"))
            .value(0)
            .iface->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        w.settle();
        // The modal is cleared and nothing was sent.
        QVERIFY(!w.router.modal());
        QVERIFY(w.writes().isEmpty());
    }
};

// Q_OBJECT is declared in this .cpp, so its moc output is included at the end.
QTEST_MAIN(SpaceAccessibilityTest)
#include "tst_spaceaccessibility.moc"
