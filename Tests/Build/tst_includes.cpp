// The include boundaries of the source tree. The layers, lowest first: the pure core (TarnuCore),
// the platform layers (Platform), the kit (its folders, Base/ what it stands on), the live state
// (navigation, the command channels, the session, updates), the shared screen pieces, the screens,
// the window shell, the application, and the entry point (main.cpp, the one file right under
// Tarnu/). Each folder of Tarnu/ belongs to one layer. A file includes only its own layer and
// those below, except that the kit stands on the pure core alone, never on the platform layers;
// the pure core includes no widgets either; a screen never includes another screen's folder (the
// space screen may include the body, block and add-block folders, which exist for it); no two
// folders include each other, however long the way round; only the tests include their support
// (the stepped test clock among it); and no screen, shared piece or shell file reaches for a
// shared instance (`X::shared()`): it takes its objects from its owner.
#include "Support/Paths.h"
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

namespace {

// The layers' folders, from the lists the build uses (cmake/Layers.cmake).
QStringList listed(const char *joined)
{
    // Splits a comma-joined compile definition. SkipEmptyParts makes an empty definition give an
    // empty list and drops a trailing comma: "Kit,Paint," gives [Kit, Paint].
    return QString::fromLatin1(joined).split(u',', Qt::SkipEmptyParts);
}
// Built once when the program loads. layerOf tests these lists in the order kit, state, shared,
// screens, shell, app, so a folder on two lists takes the first.
const QStringList kKit = listed(TARNU_KIT_FOLDERS);
const QStringList kState = listed(TARNU_STATE_FOLDERS);
const QStringList kShared = listed(TARNU_SHARED_FOLDERS);
const QStringList kScreens = listed(TARNU_SCREEN_FOLDERS);
const QStringList kShell = listed(TARNU_SHELL_FOLDERS);
const QStringList kApp = listed(TARNU_APP_FOLDERS);
// Headers of Qt's widget and painting modules, which the pure core never needs.
const QRegularExpression kWidgetHeader(QStringLiteral(
    "^(QtWidgets/|QtGui/|Q(Widget|Painter|Application|GuiApplication|Pixmap|Image|Icon|Font|"
    "FontMetrics|Label|AbstractButton|Layout|BoxLayout|VBoxLayout|HBoxLayout|Color|Window)\\b)"));

// "Tarnu/Sidebar/Sidebar.h" → "Sidebar"; a file right under Tarnu/ has no folder.
QString folderOf(const QString &path)
{
    // Needs at least three parts. "Tarnu/main.cpp" has two and so has no folder. Paths outside
    // Tarnu/ also give an empty folder.
    const QStringList parts = path.split(u'/');
    return parts.size() >= 3 && parts[0] == u"Tarnu" ? parts[1] : QString();
}

// Declared lowest first. breach compares layers with >, so this order is the layering, and nameOf
// indexes its list by the same order. unknown is dealt with before any comparison.
enum class Layer { core, platform, kit, state, shared, screen, shell, app, entry, unknown };

QString nameOf(Layer layer)
{
    // Ten names, one per enumerator in declaration order. A new layer needs its name at the same
    // position, or the index names the wrong layer or runs past the end.
    static const QStringList names {QStringLiteral("the pure core"), QStringLiteral("the platform layers"),
        QStringLiteral("the kit"), QStringLiteral("the live state"), QStringLiteral("a shared piece"),
        QStringLiteral("a screen"), QStringLiteral("the shell"), QStringLiteral("the application"),
        QStringLiteral("the entry point"), QStringLiteral("a folder the layers do not name")};
    return names[int(layer)];
}

// TarnuCore/ and Platform/ are one layer each, whatever lies below them. Inside Tarnu/, a loose
// file is the entry point only if its name is main before the last suffix. Any other loose file,
// and any folder on none of the lists, is unknown. For example, Tarnu/Today/X.cpp is a screen only
// if Today is on the screen list.
Layer layerOf(const QString &path)
{
    if (path.startsWith(u"TarnuCore/"))
        return Layer::core;
    if (path.startsWith(u"Platform/"))
        return Layer::platform;
    if (!path.startsWith(u"Tarnu/"))
        return Layer::unknown;
    const QString folder = folderOf(path);
    // completeBaseName keeps everything before the last '.', so "main.cpp" gives "main" and
    // "main.test.cpp" gives "main.test".
    if (folder.isEmpty())
        return QFileInfo(path).completeBaseName() == u"main" ? Layer::entry : Layer::unknown;
    if (kKit.contains(folder))
        return Layer::kit;
    if (kState.contains(folder))
        return Layer::state;
    if (kShared.contains(folder))
        return Layer::shared;
    if (kScreens.contains(folder))
        return Layer::screen;
    if (kShell.contains(folder))
        return Layer::shell;
    if (kApp.contains(folder))
        return Layer::app;
    return Layer::unknown;
}

// The node of the folder graph a file belongs to: its folder ("Tarnu/Kit", "TarnuCore",
// "Platform"); a file right under Tarnu/ (the entry point) is a node of its own ("Tarnu/main").
QString nodeOf(const QString &path)
{
    // A file at any depth inside a Tarnu/ folder maps to that top folder.
    // Tarnu/Kit/Accessibility/Accessible.cpp gives Tarnu/Kit, so subfolders are never nodes of
    // their own. Anything outside Tarnu/ maps to its first part, so all of TarnuCore is one node.
    const QStringList parts = path.split(u'/');
    if (parts.size() >= 3 && parts[0] == u"Tarnu")
        return parts[0] + u'/' + parts[1];
    if (parts.size() == 2 && parts[0] == u"Tarnu")
        return parts[0] + u'/' + QFileInfo(parts[1]).completeBaseName();
    return parts[0];
}

// The strongly connected groups of more than one node (Tarjan): every group is a loop.
QList<QStringList> loops(const QMap<QString, QSet<QString>> &edges)
{
    // index is the order in which a node was first reached. low is the smallest index it can reach
    // through its own subtree plus one edge to a node still on the stack.
    QMap<QString, int> index;
    QMap<QString, int> low;
    QStringList stack;
    QSet<QString> onStack;
    QList<QStringList> found;
    int next = 0;
    // Held in a std::function so the lambda can call itself. edges.value(v) gives an empty set for
    // a node that appears only as a target (D in the test), so that node is visited but leads
    // nowhere.
    std::function<void(const QString &)> visit = [&](const QString &v) {
        index[v] = low[v] = next++;
        stack << v;
        onStack << v;
        for (const QString &w : edges.value(v)) {
            if (!index.contains(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.contains(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        // When nothing v reaches leads back above v, v is the root of a group, and every node
        // pushed since v is popped as that group.
        if (low[v] == index[v]) {
            QStringList group;
            QString w;
            do {
                w = stack.takeLast();
                onStack.remove(w);
                group << w;
            } while (w != v);
            // A group of one node is not on any loop, since the caller never records an edge from
            // a node to itself. Groups are sorted so the result is stable. A→B→C→A with C→D gives
            // [[A, B, C]], and D's group of one is dropped.
            if (group.size() > 1) {
                group.sort();
                found << group;
            }
        }
    };
    // Starts from each key in key order. A node that is only ever a target is reached through the
    // edges or not at all, and it cannot be on a loop because nothing leaves it.
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) {
        if (!index.contains(it.key()))
            visit(it.key());
    }
    return found;
}

} // namespace

// The shared instance `file` (a path below Sources/) reaches for in `text`, such as
// "Theme::shared()"; empty when it reaches for none or may.
QString reachedGlobal(const QString &file, const QString &text)
{
    // Only screens, shared pieces and shell files are checked. Every other layer, unknown
    // included, may call a shared instance.
    const Layer layer = layerOf(file);
    if (layer != Layer::screen && layer != Layer::shared && layer != Layer::shell)
        return {};
    // Only // comments are removed, so a mention such as "// unlike Theme::shared()" does not
    // count.
    static const QRegularExpression comment(QStringLiteral("//[^\n]*"));
    // Needs an identifier, ::, shared and an empty argument list with optional spaces.
    // "Session::shared ( )" matches in full. "m_objects.shared()" has no ::, and
    // "std::shared_ptr<Clock>" has no '(' after shared, so neither matches.
    static const QRegularExpression call(QStringLiteral("\\b[A-Za-z_][A-Za-z_0-9]*::shared\\s*\\(\\s*\\)"));
    QString code = text;
    code.remove(comment);
    const QRegularExpressionMatch match = call.match(code);
    // Only the first call is reported, so a file gives at most one such breach.
    return match.hasMatch() ? match.captured(0) : QString();
}

// Why `file` (a path below Sources/) may not include `include` (as written between the quotes or
// angle brackets); empty when it may.
QString breach(const QString &file, const QString &include, bool angled)
{
    // Angle-bracket includes are judged only for the pure core's widget headers, and every other
    // one is allowed anywhere. <QWidget> from TarnuCore/Records/X.h breaches; <QString> does not.
    if (angled) {
        if (layerOf(file) == Layer::core && kWidgetHeader.match(include).hasMatch())
            return QStringLiteral("the pure core includes widgets");
        return {};
    }
    // Checked before any layer, so every file under Sources/ that includes a Support/ header
    // breaches, whatever its layer.
    if (include.startsWith(u"Support/"))
        return QStringLiteral("production code includes the tests' support");
    const Layer to = layerOf(include);
    // An include with no layer is not judged. That covers anything not under TarnuCore/, Platform/
    // or a listed Tarnu/ folder, such as a bare "Foo.h".
    if (to == Layer::unknown)
        return {}; // a test's support file, a generated file
    // From here on the target has a layer. A file with no layer of its own then breaches whatever
    // it includes, such as Tarnu/Misc/X.cpp or Tarnu/Loose.cpp reading the kit.
    const Layer from = layerOf(file);
    if (from == Layer::unknown || to == Layer::unknown)
        return nameOf(Layer::unknown);
    // A file may read its own layer and lower ones. The kit alone may not read the lower platform
    // layers: kit → Platform/Updater.h gives "the kit includes the platform layers".
    if (to > from || (from == Layer::kit && to == Layer::platform))
        return nameOf(from) + QStringLiteral(" includes ") + nameOf(to);
    // All screens share one layer, so a screen-to-screen include passes the order check and is
    // judged by folder. The same folder passes. Space may read Body, Blocks and AddBlock, but not
    // the reverse: Body → Space breaches.
    if (from == Layer::screen && to == Layer::screen) {
        const QString a = folderOf(file);
        const QString b = folderOf(include);
        const bool forSpace = a == u"Space" && (b == u"Body" || b == u"Blocks" || b == u"AddBlock");
        if (a != b && !forSpace)
            return QStringLiteral("a screen includes another screen");
    }
    return {};
}

// The first three slots check the rules on hand-made cases. The last applies them to every header
// and source under Sources/.
class IncludesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the including file, the include as written between its delimiters, whether it
    // was angled, and whether it is allowed. Rows expect certain layers of certain folders, such
    // as Chrome, Motion and Base in the kit and Live and Updates in the live state, so they follow
    // the build's folder lists.
    void rule_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("angled");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("core reads core") << "TarnuCore/Copy.cpp"
                                         << "TarnuCore/JSON/JSON.h" << false << true;
        QTest::newRow("core reads Qt Core") << "TarnuCore/Copy.cpp"
                                            << "QString" << true << true;
        QTest::newRow("core reads a widget") << "TarnuCore/Records/X.h"
                                             << "QWidget" << true << false;
        QTest::newRow("core reads the painter") << "TarnuCore/X.cpp"
                                                << "QPainter" << true << false;
        QTest::newRow("core reads the app") << "TarnuCore/X.cpp"
                                            << "Tarnu/Navigation/Router.h" << false << false;
        QTest::newRow("platform reads core") << "Platform/BackendClient.h"
                                             << "TarnuCore/BackendArgs.h" << false << true;
        QTest::newRow("platform reads the app") << "Platform/ConvexClient/ConvexClient.h"
                                                << "Tarnu/Live/Hub.h" << false << false;
        QTest::newRow("kit reads kit") << "Tarnu/Kit/Card.cpp"
                                       << "Tarnu/Paint/Shapes.h" << false << true;
        QTest::newRow("kit reads the theme") << "Tarnu/Kit/Card.cpp"
                                             << "Tarnu/Base/Theme.h" << false << true;
        QTest::newRow("kit reads the preferences") << "Tarnu/Kit/X.cpp"
                                                   << "Tarnu/Live/Prefs.h" << false << false;
        QTest::newRow("kit reads the router") << "Tarnu/Chrome/X.cpp"
                                              << "Tarnu/Navigation/Router.h" << false << false;
        QTest::newRow("kit reads the platform") << "Tarnu/Chrome/X.cpp"
                                                << "Platform/Updater.h" << false << false;
        QTest::newRow("kit's base reads the platform") << "Tarnu/Base/Opener.cpp"
                                                       << "Platform/DesktopSettings.h" << false << false;
        QTest::newRow("kit reads the update prompt")
            << "Tarnu/Chrome/X.cpp"
            << "Tarnu/Updates/UpdatePromptWindow.h" << false << false;
        QTest::newRow("updates read the platform") << "Tarnu/Updates/UpdatePromptWindow.h"
                                                   << "Platform/Updater.h" << false << true;
        QTest::newRow("kit's base reads the kit") << "Tarnu/Base/Theme.cpp"
                                                  << "Tarnu/Base/Resources.h" << false << true;
        QTest::newRow("kit's base reads state") << "Tarnu/Base/Clock.cpp"
                                                << "Tarnu/Session/Session.h" << false << false;
        QTest::newRow("state reads the platform") << "Tarnu/Live/TitleBarAction.cpp"
                                                  << "Platform/DesktopSettings.h" << false << true;
        QTest::newRow("state reads the kit") << "Tarnu/Live/Prefs.cpp"
                                             << "Tarnu/Kit/Language.h" << false << true;
        QTest::newRow("state reads a screen") << "Tarnu/Live/Hub.cpp"
                                              << "Tarnu/Today/Y.h" << false << false;
        QTest::newRow("entry reads the app") << "Tarnu/main.cpp"
                                             << "Tarnu/App/Y.h" << false << true;
        QTest::newRow("motion reads the test clock") << "Tarnu/Motion/Motion.cpp"
                                                     << "Support/SteppedClock.h" << false << false;
        QTest::newRow("state reads a test fake") << "Tarnu/Live/Backend.cpp"
                                                 << "Support/FakeBackend.h" << false << false;
        QTest::newRow("an unnamed folder") << "Tarnu/Misc/X.cpp"
                                           << "Tarnu/Kit/Y.h" << false << false;
        QTest::newRow("a loose file under Tarnu/") << "Tarnu/Loose.cpp"
                                                   << "Tarnu/Kit/Language.h" << false << false;
        QTest::newRow("kit reads a screen") << "Tarnu/Kit/X.cpp"
                                            << "Tarnu/Sidebar/Y.h" << false << false;
        QTest::newRow("kit reads the shell") << "Tarnu/Motion/X.cpp"
                                             << "Tarnu/Shell/Y.h" << false << false;
        QTest::newRow("kit reads the hub") << "Tarnu/Kit/X.cpp"
                                           << "Tarnu/Live/Hub.h" << false << false;
        QTest::newRow("kit reads the app") << "Tarnu/Chrome/X.cpp"
                                           << "Tarnu/App/Y.h" << false << false;
        QTest::newRow("shared reads a screen") << "Tarnu/Shared/X.cpp"
                                               << "Tarnu/Sidebar/Y.h" << false << false;
        QTest::newRow("screen reads shared") << "Tarnu/Sidebar/X.cpp"
                                             << "Tarnu/Shared/Y.h" << false << true;
        QTest::newRow("screen reads kit") << "Tarnu/Today/X.cpp"
                                          << "Tarnu/Kit/Y.h" << false << true;
        QTest::newRow("screen reads another") << "Tarnu/Today/X.cpp"
                                              << "Tarnu/Sidebar/Y.h" << false << false;
        QTest::newRow("screen reads the shell") << "Tarnu/Palette/X.cpp"
                                                << "Tarnu/Shell/Y.h" << false << false;
        QTest::newRow("screen reads the app") << "Tarnu/Settings/X.h"
                                              << "Tarnu/App/Y.h" << false << false;
        QTest::newRow("space reads body") << "Tarnu/Space/X.cpp"
                                          << "Tarnu/Body/Y.h" << false << true;
        QTest::newRow("space reads blocks") << "Tarnu/Space/X.cpp"
                                            << "Tarnu/Blocks/Y.h" << false << true;
        QTest::newRow("space reads add-block") << "Tarnu/Space/X.cpp"
                                               << "Tarnu/AddBlock/Y.h" << false << true;
        QTest::newRow("body reads space") << "Tarnu/Body/X.cpp"
                                          << "Tarnu/Space/Y.h" << false << false;
        QTest::newRow("shell composes screens") << "Tarnu/Shell/X.cpp"
                                                << "Tarnu/Sidebar/Y.h" << false << true;
        QTest::newRow("shell reads the app") << "Tarnu/Shell/X.cpp"
                                             << "Tarnu/App/Y.h" << false << false;
        QTest::newRow("app reads everything") << "Tarnu/App/X.cpp"
                                              << "Tarnu/Shell/Y.h" << false << true;
    }
    // An allowed row must give no reason. A refused row may give any non-empty reason.
    void rule()
    {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, angled);
        QFETCH(bool, allowed);
        QCOMPARE(breach(file, include, angled).isEmpty(), allowed);
    }

    // Each row gives a file, a snippet, and the exact call text expected, or empty when nothing
    // counts. The expected text keeps the snippet's own spacing, since the matched text is
    // returned as found.
    void globalRule_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reached");
        QTest::newRow("a screen asks for the palette")
            << "Tarnu/Sidebar/Sidebar.cpp"
            << "connect(Theme::shared(), &Theme::changed, this, f);"
            << "Theme::shared()";
        QTest::newRow("a screen's header defaults to one") << "Tarnu/Space/X.h"
                                                           << "X(Toasts *toasts = Toasts::shared());"
                                                           << "Toasts::shared()";
        QTest::newRow("a shell file falls back to one")
            << "Tarnu/Shell/RootView.cpp"
            << "m_session(session ? session : Session::shared ( ))"
            << "Session::shared ( )";
        QTest::newRow("a shared piece") << "Tarnu/Shared/X.cpp"
                                        << "MenuController::shared()->show(i, this);"
                                        << "MenuController::shared()";
        QTest::newRow("the main view too") << "Tarnu/Shell/MainView.cpp"
                                           << "objects.router = Router::shared();"
                                           << "Router::shared()";
        QTest::newRow("the application") << "Tarnu/App/TarnuApp.cpp"
                                         << "Prefs::shared()"
                                         << "";
        QTest::newRow("the kit") << "Tarnu/Kit/Environment.cpp"
                                 << "Theme::shared()->colors()"
                                 << "";
        QTest::newRow("the live state") << "Tarnu/Session/Session.cpp"
                                        << "Router::shared()"
                                        << "";
        QTest::newRow("a comment") << "Tarnu/Today/X.cpp"
                                   << "// unlike Theme::shared(), this\nint a;"
                                   << "";
        QTest::newRow("a member named so") << "Tarnu/Today/X.cpp"
                                           << "m_objects.shared();"
                                           << "";
        QTest::newRow("a shared pointer") << "Tarnu/Today/X.cpp"
                                          << "std::shared_ptr<Clock> c;"
                                          << "";
    }
    void globalRule()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, reached);
        QCOMPARE(reachedGlobal(file, text), reached);
    }

    // Checks loops on A→B→C→A with a tail C→D, which gives one loop [A, B, C]; replacing C→A with
    // C→D leaves none. Then checks nodeOf for a nested kit file, a state file, the entry point and
    // a core file.
    void loopsAreFound()
    {
        QMap<QString, QSet<QString>> edges;
        edges[QStringLiteral("A")] = {QStringLiteral("B")};
        edges[QStringLiteral("B")] = {QStringLiteral("C")};
        edges[QStringLiteral("C")] = {QStringLiteral("A"), QStringLiteral("D")};
        edges[QStringLiteral("D")] = {};
        QCOMPARE(loops(edges), (QList<QStringList> {{"A", "B", "C"}}));
        edges[QStringLiteral("C")] = {QStringLiteral("D")};
        QVERIFY(loops(edges).isEmpty());
        QCOMPARE(
            nodeOf(QStringLiteral("Tarnu/Kit/Accessibility/Accessible.cpp")), QStringLiteral("Tarnu/Kit"));
        QCOMPARE(nodeOf(QStringLiteral("Tarnu/Live/Prefs.cpp")), QStringLiteral("Tarnu/Live"));
        QCOMPARE(nodeOf(QStringLiteral("Tarnu/main.cpp")), QStringLiteral("Tarnu/main"));
        QCOMPARE(nodeOf(QStringLiteral("TarnuCore/Records/Idea.h")), QStringLiteral("TarnuCore"));
    }

    // Collects every breach before failing, so one run lists them all.
    void theTreeKeepsItsBoundaries()
    {
        // Paths are taken relative to this root so they have the form layerOf expects, such as
        // "Tarnu/Kit/Card.cpp".
        const QString root = (tarnu::testing::sourceDir() + QStringLiteral("/Sources"));
        // Captures the delimiter and the path. Spaces are allowed around '#' and before the
        // delimiter. Multiline mode lets each line start a match.
        static const QRegularExpression line(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"),
            QRegularExpression::MultilineOption);
        QStringList breaches;
        QMap<QString, QSet<QString>> edges;
        // insert replaces, so each edge keeps the last include seen for it. A loop report can then
        // name one real include per edge.
        QMap<QPair<QString, QString>, QString> example; // one include behind each edge
        int files = 0;
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The +1 skips the slash after the root.
            const QString relative = path.mid(root.size() + 1);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            if (const QString reached = reachedGlobal(relative, text); !reached.isEmpty())
                breaches << relative + QStringLiteral(": reaches for ") + reached
                        + QStringLiteral(" instead of taking it from its owner");
            for (auto m = line.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString included = match.captured(2);
                const bool angled = match.captured(1) == u"<";
                // Only quoted includes that name an existing file when resolved from Sources/
                // become graph edges. Angled includes and paths that resolve elsewhere add no
                // edge, though breach still judges them.
                if (!angled && QFileInfo::exists(root + u'/' + included)) {
                    const QString from = nodeOf(relative);
                    const QString to = nodeOf(included);
                    // Includes within one node add no edge, so a node never points to itself and a
                    // group of one is never a loop.
                    if (from != to) {
                        edges[from] << to;
                        example.insert({from, to}, relative + QStringLiteral(" → ") + included);
                    }
                }
                // Each include is judged, whether or not it became an edge, and the report quotes
                // it as written.
                const QString why = breach(relative, included, angled);
                if (!why.isEmpty())
                    breaches << relative + QStringLiteral(" → ") + match.captured(2) + QStringLiteral(": ")
                            + why;
            }
        }
        // A wrong root would find no files and so no breaches. This floor makes that case fail
        // instead of pass.
        QVERIFY(files > 100);
        // For each loop, names one include behind every edge inside the group, such as
        // "Tarnu/A/x.cpp → Tarnu/B/y.h".
        for (const QStringList &group : loops(edges)) {
            QStringList why;
            for (const QString &a : group) {
                for (const QString &b : group) {
                    if (edges.value(a).contains(b))
                        why << example.value({a, b});
                }
            }
            breaches << QStringLiteral("folders include each other: ") + group.join(QStringLiteral(", "))
                    + QStringLiteral(" (") + why.join(QStringLiteral("; ")) + u')';
        }
        // On failure, prints every breach, one per line.
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(IncludesTest)
#include "tst_includes.moc"
