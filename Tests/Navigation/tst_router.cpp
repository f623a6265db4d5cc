// Navigation state: the path and URL grammar, the pane rules of `go` and what it tells, and the
// reset at sign-out.
#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Navigation/Routes.h"

using namespace tarnu;

// These declarations let the types be stored in the data tables for QFETCH and be read back from
// QSignalSpy arguments with value<T>().
Q_DECLARE_METATYPE(tarnu::Destination)
Q_DECLARE_METATYPE(tarnu::Pane)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(tarnu::UrlRoute::Kind)

namespace {
// Helpers for writing the expected optional strings in table rows: none for an absent value, some
// for a present one, including the empty string.
const std::optional<QString> none = std::nullopt;
std::optional<QString> some(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

class RouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each kind must round-trip through its raw name, and the names must come out in this order.
    // The lookup is case-sensitive, so "Poll" fails, and the set of four shows the list holds no
    // duplicates.
    void newBlockKindsHaveTheirCaseNamesInOrder()
    {
        QStringList names;
        for (NewBlockKind kind : allNewBlockKinds()) {
            names << rawValue(kind);
            QCOMPARE(newBlockKindFromRaw(rawValue(kind)), kind);
        }
        QCOMPARE(names, (QStringList {"poll", "checklist", "highlight", "link"}));
        QCOMPARE(newBlockKindFromRaw("Poll"), std::nullopt);
        QSet<NewBlockKind> set(allNewBlockKinds().begin(), allNewBlockKinds().end());
        QCOMPARE(set.size(), 4);
    }

    void valuesCompareByCaseAndPayload()
    {
        // Values are equal only when both case and payload match; space("") is still a different
        // case from today. Equal values hash alike, so the set merges the two space("a") and keeps
        // 3.
        QCOMPARE(Destination::space("a"), Destination::space("a"));
        QVERIFY(Destination::space("a") != Destination::space("b"));
        QVERIFY(Destination::today() != Destination::inbox());
        QVERIFY(Destination::today() != Destination::space(""));
        QCOMPARE(qHash(Destination::space("a")), qHash(Destination::space("a")));
        QSet<Destination> destinations {
            Destination::today(), Destination::space("a"), Destination::space("a"), Destination::space("b")};
        QCOMPARE(destinations.size(), 3);

        // addBlock compares both the block kind and the idea id; CurrentSpace compares both of its
        // fields.
        QCOMPARE(Modal::addBlock(NewBlockKind::poll, "i"), Modal::addBlock(NewBlockKind::poll, "i"));
        QVERIFY(Modal::addBlock(NewBlockKind::poll, "i") != Modal::addBlock(NewBlockKind::link, "i"));
        QVERIFY(Modal::addBlock(NewBlockKind::poll, "i") != Modal::addBlock(NewBlockKind::poll, "j"));
        QVERIFY(Modal::newSpace() != Modal::palette());
        QCOMPARE(Router::CurrentSpace({"a", true}), Router::CurrentSpace({"a", true}));
        QVERIFY(Router::CurrentSpace({"a", true}) != Router::CurrentSpace({"a", false}));
    }

    void freshRouterStartsOnToday()
    {
        Router router;
        QCOMPARE(router.selection(), Destination::today());
        QCOMPARE(router.pane(), Pane::sidebar);
        QVERIFY(router.sidebarVisible());
        QCOMPARE(router.focusIdea(), std::nullopt);
        QCOMPARE(router.modal(), std::nullopt);
        QCOMPARE(router.current(), std::nullopt);
    }

    // Every row parses. Valid text that names nothing known falls back to today with no focus
    // write, including "/search", "/today" and "/Inbox", since the words are case-sensitive.
    void pathGrammar_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<bool>("writesFocus");
        QTest::addColumn<std::optional<QString>>("focus");

        const auto space = [](const char *id) { return Destination::space(QString::fromUtf8(id)); };
        const Destination today = Destination::today();
        QTest::newRow("empty") << "" << today << false << none;
        QTest::newRow("root") << "/" << today << false << none;
        QTest::newRow("spaces alone") << "/spaces" << today << false << none;
        QTest::newRow("spaces slash") << "/spaces/" << today << false << none;
        QTest::newRow("search") << "/search" << today << false << none;
        QTest::newRow("today") << "/today" << today << false << none;
        QTest::newRow("capital Inbox") << "/Inbox" << today << false << none;
        QTest::newRow("unknown word") << "/settings/x" << today << false << none;
        // Any path that reaches a space writes the focus, even to none. Empty segments and a
        // trailing slash are skipped, and a leading slash is optional.
        QTest::newRow("space") << "/spaces/a" << space("a") << true << none;
        QTest::newRow("space trailing slash") << "/spaces/a/" << space("a") << true << none;
        QTest::newRow("space relative") << "spaces/a" << space("a") << true << none;
        QTest::newRow("space doubled slash") << "/spaces//a" << space("a") << true << none;
        QTest::newRow("query idea") << "/spaces/a?idea=b" << space("a") << true << some("b");
        // A fourth "ideas" segment names the idea and wins over the query. Without one, as in
        // "three segments" and "other third segment", the idea comes from the first idea= item.
        QTest::newRow("ideas segment") << "/spaces/a/ideas/b" << space("a") << true << some("b");
        QTest::newRow("ideas segment beats query")
            << "/spaces/a/ideas/b?idea=c" << space("a") << true << some("b");
        QTest::newRow("ideas and more") << "/spaces/a/ideas/b/c/d" << space("a") << true << some("b");
        QTest::newRow("three segments") << "/spaces/a/ideas?idea=c" << space("a") << true << some("c");
        QTest::newRow("other third segment") << "/spaces/a/x/b?idea=c" << space("a") << true << some("c");
        // "?idea" with no "=" gives no idea, while "?idea=" gives an empty one.
        QTest::newRow("idea without value") << "/spaces/a?idea" << space("a") << true << none;
        QTest::newRow("idea empty value") << "/spaces/a?idea=" << space("a") << true << some("");
        QTest::newRow("first idea item wins")
            << "/spaces/a?x=1&idea=b&idea=c" << space("a") << true << some("b");
        // Both the space id and the idea are percent-decoded, and the fragment is dropped.
        QTest::newRow("escaped idea") << "/spaces/a?idea=b%20c" << space("a") << true << some("b c");
        QTest::newRow("escaped id") << "/spaces/a%2Db" << space("a-b") << true << none;
        QTest::newRow("fragment ignored") << "/spaces/a#x" << space("a") << true << none;
        // Inbox takes no focus: writesFocus is false and any idea query is ignored.
        QTest::newRow("inbox") << "/inbox" << Destination::inbox() << false << none;
        QTest::newRow("inbox and more") << "/inbox/x/y" << Destination::inbox() << false << none;
        QTest::newRow("inbox with idea") << "/inbox?idea=b" << Destination::inbox() << false << none;
        QTest::newRow("actions") << "/actions" << Destination::actions() << false << none;
        // A leading "//" makes "spaces" an authority, leaving an empty path and so today; a
        // "tarnu:" scheme without "//" still routes by its path.
        QTest::newRow("authority") << "//spaces/a" << today << false << none;
        QTest::newRow("with scheme") << "tarnu:/spaces/a" << space("a") << true << none;
    }
    void pathGrammar()
    {
        QFETCH(QString, path);
        QFETCH(Destination, destination);
        QFETCH(bool, writesFocus);
        QFETCH(std::optional<QString>, focus);
        const std::optional<PathRoute> route = routeForPath(path);
        QVERIFY(route);
        QCOMPARE(route->destination, destination);
        QCOMPARE(route->writesFocus, writesFocus);
        QCOMPARE(route->focusIdea, focus);
    }

    // A path may name a block of the idea it opens; it counts only with an idea.
    void aPathNamesABlockOfItsIdea_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<QString>>("idea");
        QTest::addColumn<std::optional<QString>>("block");
        // A block= item counts only when an idea is also given, by either form. With no idea, as
        // in the "no idea" row, both come out none.
        QTest::newRow("ideas segment") << "/spaces/a/ideas/b?block=c" << some("b") << some("c");
        QTest::newRow("query idea") << "/spaces/a?block=c&idea=b" << some("b") << some("c");
        QTest::newRow("no idea") << "/spaces/a?block=c" << none << none;
        QTest::newRow("no block") << "/spaces/a/ideas/b" << some("b") << none;
    }
    void aPathNamesABlockOfItsIdea()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<QString>, idea);
        QFETCH(std::optional<QString>, block);
        Router router;
        // Starts from a known idea and block, so each row shows openPath replacing both; in "no
        // block" the old block must go.
        router.setFocusIdea(QStringLiteral("old"), QStringLiteral("older"));
        router.openPath(path);
        QCOMPARE(router.focusIdea(), idea);
        QCOMPARE(router.focusBlock(), block);
        // The idea set alone takes no block along.
        router.setFocusIdea(QStringLiteral("x"));
        QCOMPARE(router.focusBlock(), none);
    }

    // These strings are not valid references, unlike "/settings/x", which parses and falls back to
    // today. routeForPath rejects them outright.
    void textsThatAreNotReferencesAreIgnored_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("space") << "/spaces/a b";
        QTest::newRow("bad escape") << "/spaces/%zz";
        QTest::newRow("cut escape") << "/spaces/a%4";
        QTest::newRow("non-ascii") << "/spaces/\u00e9";
        QTest::newRow("bad scheme") << "1x:/spaces/a";
        QTest::newRow("leading colon") << ":spaces";
        QTest::newRow("bad port") << "//host:port/spaces/a";
        QTest::newRow("second hash") << "/inbox#a#b";
        QTest::newRow("bracket in path") << "/spaces/[a]";
    }
    void textsThatAreNotReferencesAreIgnored()
    {
        QFETCH(QString, path);
        QCOMPARE(routeForPath(path), std::nullopt);

        Router router;
        // Puts a non-default pane and focus in place, so that any write by openPath would show up
        // in the spies or in the kept focus.
        router.setPane(Pane::ideas);
        router.setFocusIdea(QString("keep"));
        QSignalSpy selection(&router, &Router::selectionChanged);
        QSignalSpy focus(&router, &Router::focusIdeaChanged);
        QSignalSpy pane(&router, &Router::paneChanged);
        router.openPath(path);
        QCOMPARE(selection.count() + focus.count() + pane.count(), 0);
        QCOMPARE(router.focusIdea(), some("keep"));
    }

    void urlTable_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<UrlRoute::Kind>("kind");
        QTest::addColumn<QString>("path");
        using K = UrlRoute::Kind;
        QTest::newRow("space with idea")
            << "tarnu://spaces/abc?idea=xyz" << K::path << "/spaces/abc?idea=xyz";
        QTest::newRow("space ideas") << "tarnu://spaces/abc/ideas/xyz" << K::path << "/spaces/abc/ideas/xyz";
        QTest::newRow("no host") << "tarnu:///inbox" << K::path << "/inbox";
        QTest::newRow("trailing slash") << "tarnu://inbox/" << K::path << "/inbox";
        QTest::newRow("bare") << "tarnu://" << K::path << "/";
        QTest::newRow("decoded path") << "tarnu://spaces/a%2Db" << K::path << "/spaces/a-b";
        QTest::newRow("empty query kept") << "tarnu://inbox?" << K::path << "/inbox?";
        // The auth host selects authCallback whatever path follows.
        QTest::newRow("auth") << "tarnu://auth/callback?code=x&state=y" << K::authCallback << "";
        QTest::newRow("auth other path") << "tarnu://auth/spaces/a" << K::authCallback << "";
        // As the rows show, the query text decides newSpace: "new=1", "renew=12" and "new=10"
        // count, while "new=2" stays an ordinary path.
        QTest::newRow("new space") << "tarnu://spaces/a?new=1" << K::newSpace << "";
        QTest::newRow("renew contains new=1") << "tarnu://inbox?renew=12" << K::newSpace << "";
        QTest::newRow("new=10") << "tarnu://?new=10" << K::newSpace << "";
        QTest::newRow("new=2") << "tarnu://?new=2" << K::path << "/?new=2";
    }
    void urlTable()
    {
        QFETCH(QString, url);
        QFETCH(UrlRoute::Kind, kind);
        QFETCH(QString, path);
        const UrlRoute route = routeForUrl(QUrl(url));
        QCOMPARE(route.kind, kind);
        // Only path routes carry a path worth checking; the other kinds are checked by kind alone.
        if (kind == UrlRoute::Kind::path)
            QCOMPARE(route.path, path);
    }

    // Going to the current selection emits no selectionChanged. A space, even the same one, opens
    // the ideas pane. Inbox keeps content or sidebar, while search from ideas falls back to the
    // sidebar.
    void goAdjustsThePane_data()
    {
        QTest::addColumn<Destination>("from");
        QTest::addColumn<Pane>("pane");
        QTest::addColumn<Destination>("to");
        QTest::addColumn<Pane>("expectedPane");
        QTest::addColumn<int>("selectionWrites");
        const Destination today = Destination::today();
        const Destination a = Destination::space("a");
        QTest::newRow("today again from ideas") << today << Pane::ideas << today << Pane::sidebar << 0;
        QTest::newRow("same space") << a << Pane::sidebar << a << Pane::ideas << 0;
        QTest::newRow("other space") << a << Pane::content << Destination::space("b") << Pane::ideas << 1;
        QTest::newRow("inbox keeps content")
            << today << Pane::content << Destination::inbox() << Pane::content << 1;
        QTest::newRow("inbox keeps sidebar")
            << a << Pane::sidebar << Destination::inbox() << Pane::sidebar << 1;
        QTest::newRow("search from ideas") << a << Pane::ideas << Destination::search() << Pane::sidebar << 1;
    }
    void goAdjustsThePane()
    {
        QFETCH(Destination, from);
        QFETCH(Pane, pane);
        QFETCH(Destination, to);
        QFETCH(Pane, expectedPane);
        QFETCH(int, selectionWrites);
        // Every other piece of state gets a non-default value, so the checks after go can show it
        // was left alone.
        Router router;
        router.setSelection(from);
        router.setPane(pane);
        router.setFocusIdea(QString("f"));
        router.setModal(Modal::palette());
        router.setSidebarVisible(false);
        // The spy is attached after setup, so only the writes made by go are counted.
        QSignalSpy selection(&router, &Router::selectionChanged);
        router.go(to);
        QCOMPARE(selection.count(), selectionWrites);
        QCOMPARE(router.selection(), to);
        QCOMPARE(router.pane(), expectedPane);
        // `go` touches nothing else.
        QCOMPARE(router.focusIdea(), some("f"));
        QCOMPARE(router.modal(), Modal::palette());
        QVERIFY(!router.sidebarVisible());
    }

    void goFromNoSelectionWrites()
    {
        Router router;
        // With no selection, going to today counts as a change and emits once.
        router.setSelection(std::nullopt);
        QSignalSpy selection(&router, &Router::selectionChanged);
        router.go(Destination::today());
        QCOMPARE(selection.count(), 1);
        QCOMPARE(router.selection(), Destination::today());
    }

    void pathsIntoASpaceAlwaysWriteTheFocus()
    {
        Router router;
        router.openPath("/spaces/a/ideas/b");
        QCOMPARE(router.selection(), Destination::space("a"));
        QCOMPARE(router.focusIdea(), some("b"));
        // Opening a space path sets the selection and the focus, and moves to the ideas pane.
        QCOMPARE(router.pane(), Pane::ideas);

        // An earlier focus does not leak into another space.
        router.openPath("/spaces/c");
        QCOMPARE(router.selection(), Destination::space("c"));
        QCOMPARE(router.focusIdea(), none);

        // Other destinations leave it alone.
        router.setFocusIdea(QString("kept"));
        // An inbox path leaves the focus as it was, and leaves the ideas pane for the sidebar, as
        // a search does in goAdjustsThePane.
        router.openPath("/inbox?idea=b");
        QCOMPARE(router.selection(), Destination::inbox());
        QCOMPARE(router.focusIdea(), some("kept"));
        QCOMPARE(router.pane(), Pane::sidebar);
    }

    void authUrlsAreNotTheRouters()
    {
        Router router;
        router.setPane(Pane::content);
        QSignalSpy selection(&router, &Router::selectionChanged);
        QSignalSpy pane(&router, &Router::paneChanged);
        QSignalSpy modal(&router, &Router::modalChanged);
        QSignalSpy focus(&router, &Router::focusIdeaChanged);
        // An auth callback URL must change nothing: no selection, pane, modal or focus signal
        // fires.
        router.open(QUrl("tarnu://auth/callback?code=x&state=y"));
        QCOMPARE(selection.count() + pane.count() + modal.count() + focus.count(), 0);
    }

    void newSpaceUrlOpensTheSheetOnToday()
    {
        Router router;
        router.go(Destination::space("x"));
        // A renew=12 URL counts as newSpace, so the router goes to today with the sidebar and
        // opens the new-space sheet, even from space x.
        router.open(QUrl("tarnu://spaces/a?renew=12"));
        QCOMPARE(router.selection(), Destination::today());
        QCOMPARE(router.modal(), Modal::newSpace());
        QCOMPARE(router.pane(), Pane::sidebar);
    }

    void urlsNavigateByTheirPath()
    {
        Router router;
        router.open(QUrl("tarnu://spaces/abc?idea=xyz"));
        QCOMPARE(router.selection(), Destination::space("abc"));
        QCOMPARE(router.focusIdea(), some("xyz"));
        router.open(QUrl("tarnu:///actions"));
        QCOMPARE(router.selection(), Destination::actions());
        // A decoded path that is no longer a reference is ignored, as a bad path would be.
        router.open(QUrl("tarnu://spaces/a%20b"));
        QCOMPARE(router.selection(), Destination::actions());
    }

    void signOutReturnsToToday()
    {
        Router router;
        router.openPath("/spaces/a/ideas/b");
        router.setModal(Modal::addBlock(NewBlockKind::link, "b"));
        router.setCurrent(Router::CurrentSpace {"a", true});
        router.setSidebarVisible(false);
        QSignalSpy forwarded(&router, &Router::selectionChanged);
        // Reset emits selectionChanged once and clears focus, modal and current, but leaves
        // sidebar visibility as the user set it.
        router.resetForSignOut();
        QCOMPARE(forwarded.count(), 1);
        QCOMPARE(router.selection(), Destination::today());
        QCOMPARE(router.pane(), Pane::sidebar);
        QCOMPARE(router.focusIdea(), none);
        QCOMPARE(router.modal(), std::nullopt);
        QCOMPARE(router.current(), std::nullopt);
        QVERIFY(!router.sidebarVisible()); // a layout choice, not the user's data
    }

    void goTellsWhereItWent()
    {
        Router router;
        QSignalSpy went(&router, &Router::wentTo);
        router.go(Destination::inbox());
        // wentTo fires even when the destination does not change, although selectionChanged does
        // not in that case. Its first argument is the destination.
        router.go(Destination::inbox()); // told again: the window is fronted on every go
        QCOMPARE(went.count(), 2);
        QCOMPARE(went.at(1).at(0).value<Destination>(), Destination::inbox());
        // openPath also reports wentTo, carrying the space it opened.
        router.openPath("/spaces/a");
        QCOMPARE(went.count(), 3);
        QCOMPARE(went.at(2).at(0).value<Destination>(), Destination::space("a"));
    }
};

// Supplies main and the application object, then runs every private slot; the moc include compiles
// the meta-object for the class defined in this file.
QTEST_MAIN(RouterTest)
#include "tst_router.moc"
