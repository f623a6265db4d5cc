// The include boundaries of the source tree: the pure core includes no widgets and nothing of
// the application; the kit never includes a screen, the application or the live state; shared
// screen pieces never include a screen; a screen never includes another screen's folder, the
// window shell or the application (the space screen may include the body, block and add-block
// folders, which exist for it). The window shell composes the screens and stays below the
// application.
#include "Support/Paths.h"
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QStringList kKit {"Kit", "Controls", "Overlay", "Chrome", "Motion", "Paint"};
const QStringList kScreens {"Sidebar", "Palette", "Settings", "MenuBar", "Space", "Body", "Blocks",
    "AddBlock", "Today", "Lists", "Sheets"};
// The live state the kit must not reach: widgets take what they show from their owner.
const QStringList kState {"Tarnu/Session.h", "Tarnu/Backend.h", "Tarnu/Hub.h", "Tarnu/Updates.h"};
// Headers of Qt's widget and painting modules, which the pure core never needs.
const QRegularExpression kWidgetHeader(QStringLiteral(
    "^(QtWidgets/|QtGui/|Q(Widget|Painter|Application|GuiApplication|Pixmap|Image|Icon|Font|"
    "FontMetrics|Label|AbstractButton|Layout|BoxLayout|VBoxLayout|HBoxLayout|Color|Window)\\b)"));

// "Tarnu/Sidebar/Sidebar.h" → "Sidebar"; a file right under Tarnu/ has no folder.
QString folderOf(const QString &path)
{
    const QStringList parts = path.split(u'/');
    return parts.size() >= 3 && parts[0] == u"Tarnu" ? parts[1] : QString();
}

} // namespace

// Why `file` (a path below Sources/) may not include `include` (as written between the quotes or
// angle brackets); empty when it may.
QString breach(const QString &file, const QString &include, bool angled)
{
    if (file.startsWith(u"TarnuCore/")) {
        if (!angled && (include.startsWith(u"Tarnu/") || include.startsWith(u"Platform/")))
            return QStringLiteral("the pure core includes the application");
        if (angled && kWidgetHeader.match(include).hasMatch())
            return QStringLiteral("the pure core includes widgets");
        return {};
    }
    if (angled || !include.startsWith(u"Tarnu/"))
        return {};
    const QString from = folderOf(file);
    const QString to = folderOf(include);
    if (from.isEmpty() || from == to)
        return {};
    if (to == u"App")
        return QStringLiteral("includes the application");
    if (kKit.contains(from)) {
        if (kScreens.contains(to) || to == u"Shell" || to == u"Shared")
            return QStringLiteral("the kit includes a screen");
        if (kState.contains(include))
            return QStringLiteral("the kit includes live state");
    }
    if (from == u"Shared" && (kScreens.contains(to) || to == u"Shell"))
        return QStringLiteral("a shared piece includes a screen");
    if (kScreens.contains(from)) {
        const bool forSpace = from == u"Space" && (to == u"Body" || to == u"Blocks" || to == u"AddBlock");
        if ((kScreens.contains(to) && !forSpace) || to == u"Shell")
            return QStringLiteral("a screen includes another screen");
    }
    return {};
}

class IncludesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("angled");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("core reads core") << "TarnuCore/Copy.cpp"
                                         << "TarnuCore/JSON.h" << false << true;
        QTest::newRow("core reads Qt Core") << "TarnuCore/Copy.cpp"
                                            << "QString" << true << true;
        QTest::newRow("core reads a widget") << "TarnuCore/Records/X.h"
                                             << "QWidget" << true << false;
        QTest::newRow("core reads the painter") << "TarnuCore/X.cpp"
                                                << "QPainter" << true << false;
        QTest::newRow("core reads the app") << "TarnuCore/X.cpp"
                                            << "Tarnu/Router.h" << false << false;
        QTest::newRow("kit reads kit") << "Tarnu/Kit/Card.cpp"
                                       << "Tarnu/Paint/Shapes.h" << false << true;
        QTest::newRow("kit reads the theme") << "Tarnu/Kit/Card.cpp"
                                             << "Tarnu/Theme.h" << false << true;
        QTest::newRow("kit reads a screen") << "Tarnu/Kit/X.cpp"
                                            << "Tarnu/Sidebar/Y.h" << false << false;
        QTest::newRow("kit reads the shell") << "Tarnu/Motion/X.cpp"
                                             << "Tarnu/Shell/Y.h" << false << false;
        QTest::newRow("kit reads the hub") << "Tarnu/Kit/X.cpp"
                                           << "Tarnu/Hub.h" << false << false;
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
    void rule()
    {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, angled);
        QFETCH(bool, allowed);
        QCOMPARE(breach(file, include, angled).isEmpty(), allowed);
    }

    void theTreeKeepsItsBoundaries()
    {
        const QString root = (tarnu::testing::sourceDir() + QStringLiteral("/Sources"));
        static const QRegularExpression line(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"),
            QRegularExpression::MultilineOption);
        QStringList breaches;
        int files = 0;
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = line.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString why = breach(relative, match.captured(2), match.captured(1) == u"<");
                if (!why.isEmpty())
                    breaches << relative + QStringLiteral(" → ") + match.captured(2) + QStringLiteral(": ")
                            + why;
            }
        }
        QVERIFY(files > 100);
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(IncludesTest)
#include "tst_includes.moc"
