// Menu items, divider tidying and the keyboard model of an open menu.
#include "Tarnu/Overlay/MenuItem.h"
#include "Tarnu/Overlay/MenuKeys.h"

#include <QtTest>

using namespace tarnu;

namespace {

// A menu written as a string: "A" an action, "a" a disabled action, "#H" a header, "-" a divider.
MenuItems parse(const QString &spec)
{
    MenuItems items;
    // Splitting on spaces with SkipEmptyParts turns "" into an empty menu and ignores doubled
    // spaces.
    for (const QString &t : spec.split(' ', Qt::SkipEmptyParts)) {
        // Tokens are tried in this order. "-" is a divider, and "#..." is a header titled by the
        // rest. A lower-case letter followed by "!" is a disabled action titled by what follows
        // the "!", so "x!B" is a disabled "B". Anything else is an enabled action, so "share-link"
        // stays enabled because its second character is not "!".
        if (t == "-")
            items << MenuItem::divider();
        else if (t.startsWith('#'))
            items << MenuItem::header(t.mid(1));
        else if (t.at(0).isLower() && t.at(0).isLetter() && t.size() > 1 && t.at(1) == '!')
            items << MenuItem(t.mid(2), [] {}, {.enabled = false});
        else
            items << MenuItem(t, [] {});
    }
    return items;
}

// The inverse of parse, so a tidied menu can be compared as a string. Disabled actions always come
// back with the prefix "x!", whatever letter was parsed.
QString render(const MenuItems &items)
{
    QStringList out;
    for (const MenuItem &i : items) {
        switch (i.kind) {
        case MenuItem::Kind::Divider:
            out << "-";
            break;
        case MenuItem::Kind::Header:
            out << "#" + i.title;
            break;
        case MenuItem::Kind::Action:
            out << (i.enabled ? i.title : "x!" + i.title);
            break;
        }
    }
    return out.join(' ');
}

// Tables hold indices as int, with any negative number meaning no index: -1 becomes nullopt and 4
// stays 4.
std::optional<int> opt(int v)
{
    return v < 0 ? std::nullopt : std::optional<int>(v);
}

} // namespace

class TestMenuModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // These rows show what tidy keeps. Dividers at either end are dropped and repeated ones
    // collapse to one between items. Headers are never dropped or merged, a divider directly after
    // a header stays, and disabled rows count as ordinary items. For "- #H -", both dividers go
    // and "#H" is left.
    void tidyKeepsHeadersAndDropsStrayDividers_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading, doubled and trailing") << "- - A - - B -"
                                                       << "A - B";
        QTest::newRow("only dividers") << "- -"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("divider after a header stays") << "#H - A"
                                                      << "#H - A";
        QTest::newRow("header at the end stays") << "A - #H"
                                                 << "A - #H";
        QTest::newRow("headers never merged") << "A #H #G"
                                              << "A #H #G";
        QTest::newRow("header alone") << "- #H -"
                                      << "#H";
        QTest::newRow("disabled rows untouched") << "x!A - - x!B"
                                                 << "x!A - x!B";
    }

    void tidyKeepsHeadersAndDropsStrayDividers()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Parse, tidy and render, so the comparison is over the compact string form.
        QCOMPARE(render(tidy(parse(input))), expected);
    }

    void tidyKeepsTheItemsThemselves()
    {
        // The leading divider is dropped, so in[1] "A" becomes out[0] and in[3] "B" becomes
        // out[2]. Comparing ids checks that the same items survive rather than new ones with equal
        // titles.
        const MenuItems in = parse("- A - B");
        const MenuItems out = tidy(in);
        QCOMPARE(out.size(), 3);
        QCOMPARE(out[0].id, in[1].id);
        QCOMPARE(out[2].id, in[3].id);
    }

    void listsBuildLikeTheMenuFunctions()
    {
        // MenuItems takes single items and whole lists through <<, so a menu can be assembled from
        // helper functions, conditions and loops. D is left out because showD is false.
        auto sub = [] { return MenuItems {MenuItem("B", {}), MenuItem("C", {})}; };
        const bool showD = false;
        MenuItems menu;
        menu << MenuItem("A", {}) << sub();
        if (showD)
            menu << MenuItem("D", {});
        for (const QString &t : {QStringLiteral("E"), QStringLiteral("F")})
            menu << MenuItem(t, {});
        QCOMPARE(render(menu), QStringLiteral("A B C E F"));

        // Every build makes fresh identities.
        const MenuItems again = [&] {
            MenuItems m;
            m << MenuItem("A", {}) << sub();
            return m;
        }();
        // Two builds with equal titles still differ in id, so identity comes from each
        // construction, not from the title.
        QVERIFY(again[0].id != menu[0].id);
        QVERIFY(again[1].id != menu[1].id);
    }

    void madeItemsHaveTheirDefaults()
    {
        int runs = 0;
        // Options use designated initializers. Fields not named keep their defaults, enabled true
        // and checked false.
        MenuItem a("Delete", [&] { ++runs; }, {.symbol = "trash", .shortcut = "⌘⌫", .destructive = true});
        QCOMPARE(a.kind, MenuItem::Kind::Action);
        QCOMPARE(a.symbol, QStringLiteral("trash"));
        QVERIFY(a.destructive && a.enabled && !a.checked);
        QCOMPARE(runs, 0); // stored, not run
        a.action();
        QCOMPARE(runs, 1);

        const MenuItem d = MenuItem::divider();
        QCOMPARE(d.kind, MenuItem::Kind::Divider);
        QVERIFY(d.title.isEmpty());
        // Dividers, headers and disabled actions are never choosable.
        QVERIFY(!d.isChoosable());
        d.action(); // does nothing, does not crash
        QVERIFY(!MenuItem::header("H").isChoosable());
        QVERIFY(!MenuItem("A", {}, {.enabled = false}).isChoosable());
        MenuItem("no action", nullptr).action(); // a missing closure is a no-op
    }

    void keysMapToCommands_data()
    {
        // The letter column is filled only for Jump rows and left empty otherwise.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("letter");
        using C = MenuKeys::Command;
        // Return, keypad Enter and Space all choose, and Escape closes.
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << "\r" << int(C::Choose) << "";
        QTest::newRow("keypad enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << int(C::Choose) << "";
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << int(C::Choose) << "";
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << int(C::Close) << "";
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << "" << int(C::Down) << "";
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << "" << int(C::Up) << "";
        // With Control held, both the comma and an arrow become CloseAndPass: the menu closes and
        // the chord goes on to the window.
        QTest::newRow("ctrl+comma") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << ","
                                    << int(C::CloseAndPass) << "";
        QTest::newRow("ctrl+down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << ""
                                   << int(C::CloseAndPass) << "";
        // Letters keep their case from the event text.
        QTest::newRow("letter") << int(Qt::Key_S) << 0 << "s" << int(C::Jump) << "s";
        QTest::newRow("shift letter")
            << int(Qt::Key_S) << int(Qt::ShiftModifier) << "S" << int(C::Jump) << "S";
        // With no text, as with Alt held, the letter is taken from the key code in lower case.
        QTest::newRow("alt letter without text")
            << int(Qt::Key_R) << int(Qt::AltModifier) << "" << int(C::Jump) << "r";
        // A letter outside Latin counts as a letter too and is returned as typed.
        QTest::newRow("arabic letter") << 0x0634 << 0 << "ش" << int(C::Jump) << "ش";
        // Digits, punctuation, Left, Tab, Home and Delete do nothing in a menu.
        QTest::newRow("digit") << int(Qt::Key_3) << 0 << "3" << int(C::Ignore) << "";
        QTest::newRow("punctuation") << int(Qt::Key_Period) << 0 << "." << int(C::Ignore) << "";
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << "" << int(C::Ignore) << "";
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << "\t" << int(C::Ignore) << "";
        QTest::newRow("home") << int(Qt::Key_Home) << 0 << "" << int(C::Ignore) << "";
        QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "" << int(C::Ignore) << "";
        // Key code 0 with two characters of text, as an input method can commit, is not a single
        // letter and is ignored.
        QTest::newRow("two letters (input method)") << 0 << 0 << "ab" << int(C::Ignore) << "";
    }

    void keysMapToCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, command);
        QFETCH(QString, letter);
        // interpret yields a command plus, for Jump, the letter to search for.
        const auto in = MenuKeys::interpret(key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(int(in.command), command);
        QCOMPARE(in.letter, letter);
    }

    void arrowsWrapOverEnabledActions_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        const QString m = "#H A - x!B C #G D";
        // indices: 0 #H, 1 A, 2 -, 3 x!B, 4 C, 5 #G, 6 D
        QTest::newRow("down from nothing: first") << m << -1 << 1 << 1;
        QTest::newRow("up from nothing: last") << m << -1 << -1 << 6;
        QTest::newRow("down skips divider and disabled") << m << 1 << 1 << 4;
        QTest::newRow("down skips header") << m << 4 << 1 << 6;
        QTest::newRow("down wraps") << m << 6 << 1 << 1;
        QTest::newRow("up wraps") << m << 1 << -1 << 6;
        QTest::newRow("up skips") << m << 6 << -1 << 4;
        // Starting on a row that is not a candidate acts like starting from nothing. Down from the
        // disabled B goes to A, and up goes to D.
        QTest::newRow("from a non-candidate, down") << m << 3 << 1 << 1;
        QTest::newRow("from a non-candidate, up") << m << 3 << -1 << 6;
        // The only candidate wraps onto itself.
        QTest::newRow("single action stays") << "#H A" << 1 << 1 << 1;
        // With no candidate at all, move returns no index.
        QTest::newRow("only a header: nothing") << "#H" << -1 << 1 << -1;
        QTest::newRow("only disabled: nothing") << "x!A x!B" << -1 << -1 << -1;
    }

    void arrowsWrapOverEnabledActions()
    {
        QFETCH(QString, menu);
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, expected);
        // move takes the items, the current index and a step of +1 for down or -1 for up.
        QCOMPARE(MenuKeys::move(parse(menu), opt(from), step), opt(expected));
    }

    void typeAheadCyclesThroughMatches_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("expected");
        // indices: 0 Pin, 1 Share, 2 x!Sync, 3 #Settings, 4 share-link, 5 Archive
        const QString m = "Pin Share x!Sync #Settings share-link Archive";
        // Trace for "s": from nothing, the first match is Share at 1. From 1, the next is
        // share-link at 4, since Sync is disabled and Settings is a header. From 4, the search
        // wraps back to 1.
        QTest::newRow("first match") << m << -1 << "s" << 1;
        QTest::newRow("second match, case-insensitive, skips disabled and header") << m << 1 << "s" << 4;
        QTest::newRow("third press wraps to the first") << m << 4 << "s" << 1;
        QTest::newRow("upper-case letter matches") << m << -1 << "S" << 1;
        // Only Pin starts with "p", so from Pin the search goes all the way round and lands on Pin
        // again.
        QTest::newRow("highlighted row is visited last") << m << 0 << "p" << 0;
        // With no match, the current highlight, or its absence, is kept.
        QTest::newRow("no match keeps the highlight") << m << 5 << "z" << 5;
        QTest::newRow("no match with nothing highlighted") << m << -1 << "z" << -1;
        // Only the second title begins with the typed letter, and no case folding is needed to
        // find it.
        QTest::newRow("arabic compares as it is") << "شارك أرشف" << -1 << "أ" << 1;
        // The divider's empty title cannot match "a", so A at 1 is found.
        QTest::newRow("divider's empty title never matches") << "- A" << -1 << "a" << 1;
    }

    void typeAheadCyclesThroughMatches()
    {
        QFETCH(QString, menu);
        QFETCH(int, from);
        QFETCH(QString, letter);
        QFETCH(int, expected);
        // jump takes the items, the current index and one letter, and returns the next matching
        // choosable row.
        QCOMPARE(MenuKeys::jump(parse(menu), opt(from), letter), opt(expected));
    }
};

// No widgets are made here, so no widget application is needed.
QTEST_GUILESS_MAIN(TestMenuModel)
#include "tst_menumodel.moc"
