// The update controller and the updater under it: the version text, whether a check may start,
// the automatic-checks switch, what a check tells the user, the daily schedule on a stepped clock,
// and reading the feed from a server on this machine.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QtTest>

#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Updates/UpdatePromptWindow.h"

#include "Tarnu/Updates/Updates.h"
#include "TarnuBuildConfig.h"

using namespace tarnu;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QString kFeed = QStringLiteral("https://updates.example.invalid/appcast.xml");

QByteArray feedWith(const QByteArray &items)
{
    return "<?xml version='1.0' encoding='utf-8'?>\n"
           "<rss version='2.0' "
           "xmlns:sparkle='http://www.andymatuschak.org/xml-namespaces/sparkle'><channel>\n"
        + items + "\n</channel></rss>\n";
}

// A release for Linux with machine version `version`, shown as `shown`.
QByteArray release(const QByteArray &version, const QByteArray &shown, const QByteArray &extra = {})
{
    return "<item><title>Tarnu " + shown + "</title><sparkle:version>" + version
        + "</sparkle:version><sparkle:shortVersionString>" + shown + "</sparkle:shortVersionString>"
        + "<sparkle:enclosure url='https://downloads.example.invalid/Tarnu-" + shown
        + ".tar.xz' sparkle:os='linux' length='10'/>" + extra + "</item>";
}

const QByteArray kNotes
    = "<sparkle:releaseNotesLink>https://tarnu.example.invalid/notes</sparkle:releaseNotesLink>";

// Stands in for everything the updater takes from outside: a stepped clock, a fetch the test
// answers, messages the test answers, the browser, and a settings file of its own.
struct Outside {
    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2026, 8, 21), QTime(10, 0), QTimeZone::utc());
    QString language = QStringLiteral("en");
    QList<QUrl> fetched;
    std::function<void(FeedResponse)> pendingFetch;
    QList<UpdatePrompt> prompts;
    std::function<void(UpdatePrompt::Choice)> pendingAnswer;
    QList<QUrl> opened;

    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.ini")); }

    Updater::Options options()
    {
        Updater::Options o;
        o.settingsPath = settingsPath();
        o.now = [this] { return now; };
        o.fetch = [this](const QUrl &url, std::function<void(FeedResponse)> done) {
            fetched << url;
            pendingFetch = std::move(done);
        };
        o.present = [this](const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done) {
            prompts << prompt;
            pendingAnswer = std::move(done);
        };
        o.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        o.language = [this] { return language; };
        o.systemVersion = QStringLiteral("6.1.0-18-amd64");
        o.rolloutGroup = 0;
        return o;
    }

    void reply(FeedResponse::Status status, const QByteArray &body = {})
    {
        QVERIFY(pendingFetch);
        auto done = std::exchange(pendingFetch, nullptr);
        done({status, body, {}});
    }
    void reply(const QByteArray &body) { reply(FeedResponse::Status::ok, body); }

    void answer(UpdatePrompt::Choice choice)
    {
        QVERIFY(pendingAnswer);
        auto done = std::exchange(pendingAnswer, nullptr);
        done(choice);
    }

    void step(std::chrono::seconds by) { now = now.addSecs(by.count()); }
};

BundleInfo bundle(
    std::optional<QString> shortVersion, std::optional<QString> build, std::optional<QString> feed = kFeed)
{
    return {std::move(shortVersion), std::move(build), std::move(feed)};
}

// A tiny web server on loopback answering each path with a fixed raw response.
class FeedServer : public QObject {
public:
    FeedServer()
    {
        // Every address of this machine, so that a redirect can point at one that is not loopback.
        m_server.listen(QHostAddress::AnyIPv4);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(m_server.serverPort()).arg(path));
    }

    QHash<QByteArray, QByteArray> routes;
    // Paths answered with a header and then one byte of body every 50 ms, never ending.
    QSet<QByteArray> drips;

    static QByteArray ok(const QByteArray &body, bool withLength = true)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nConnection: close\r\n";
        if (withLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return head + "\r\n" + body;
    }
    static QByteArray redirect(const QByteArray &location)
    {
        return "HTTP/1.1 302 Found\r\nLocation: " + location
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            const QByteArray path = request->split(' ').value(1);
            if (drips.contains(path)) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n\r\n<");
                auto *timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                timer->start(50);
                return;
            }
            socket->write(routes.value(
                path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};

} // namespace

class UpdatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_outside = std::make_unique<Outside>(); }
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            delete qobject_cast<QMessageBox *>(w);
        m_outside.reset();
    }

    // ---- Version ----------------------------------------------------------------------------------

    void versionFallsBackPartByPart_data()
    {
        QTest::addColumn<std::optional<QString>>("shortVersion");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;
        QTest::newRow("both") << std::optional<QString>("3.1") << std::optional<QString>("77") << "3.1 (77)";
        QTest::newRow("only the build") << none << std::optional<QString>("77") << "1.0.0 (77)";
        QTest::newRow("only the short version") << std::optional<QString>("3.1") << none << "3.1 (1)";
        QTest::newRow("neither") << none << none << "1.0.0 (1)";
        QTest::newRow("empty texts") << std::optional<QString>("") << std::optional<QString>("")
                                     << "1.0.0 (1)";
    }
    void versionFallsBackPartByPart()
    {
        QFETCH(std::optional<QString>, shortVersion);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, expected);
        Updates updates([&] { return bundle(shortVersion, build, std::nullopt); }, m_outside->options());
        QCOMPARE(updates.version(), expected);
    }

    void versionComesFromTheBuildAndIsReadAfresh()
    {
        const BundleInfo built = BundleInfo::fromBuild();
        QCOMPARE(Updates::versionText(built), QStringLiteral("%1 (%2)").arg(build::kVersion, build::kBuild));

        BundleInfo current = bundle(QStringLiteral("2.4.0"), QStringLiteral("318"), std::nullopt);
        Updates updates([&] { return current; }, m_outside->options());
        QCOMPARE(updates.version(), QStringLiteral("2.4.0 (318)"));
        current.build = QStringLiteral("319");
        QCOMPARE(updates.version(), QStringLiteral("2.4.0 (319)"));
    }

    // ---- Whether a check may start ----------------------------------------------------------------

    void withoutAFeedNoCheckCanStart()
    {
        Updates updates([] { return bundle("1.0.0", "5", std::nullopt); }, m_outside->options());
        QVERIFY(!updates.canCheck());
        QVERIFY(!updates.controller()->isStarted());
        updates.checkNow();
        m_outside->step(48h);
        updates.controller()->checkIfDue();
        QVERIFY(m_outside->fetched.isEmpty());
        QVERIFY(!updates.canCheck());
        QVERIFY(!updates.controller()->nextAutomaticCheck().isValid());

        // The switch still shows and keeps its setting.
        QVERIFY(updates.automatic());
        updates.setAutomatic(false);
        QCOMPARE(QSettings(m_outside->settingsPath(), QSettings::IniFormat).value(Updater::kAutomaticKey),
            QVariant(false));
    }

    void feedMustBeHttpsOrThisMachine_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("https") << kFeed << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:8187/appcast.xml" << true;
        QTest::newRow("other loopback address") << "http://127.8.9.10/appcast.xml" << true;
        QTest::newRow("localhost") << "http://localhost:8187/appcast.xml" << true;
        QTest::newRow("ipv6 loopback") << "http://[::1]:8187/appcast.xml" << true;
        QTest::newRow("plain http elsewhere") << "http://updates.example.invalid/appcast.xml" << false;
        QTest::newRow("loopback look-alike") << "http://127.0.0.1.example.invalid/appcast.xml" << false;
        QTest::newRow("localhost look-alike") << "http://localhost.example.invalid/appcast.xml" << false;
        QTest::newRow("any address") << "http://0.0.0.0/appcast.xml" << false;
        QTest::newRow("file") << "file:///tmp/appcast.xml" << false;
        QTest::newRow("ftp") << "ftp://updates.example.invalid/appcast.xml" << false;
        QTest::newRow("credentials") << "https://user:secret@updates.example.invalid/appcast.xml" << false;
        QTest::newRow("no host") << "https:///appcast.xml" << false;
        QTest::newRow("not a url") << "appcast.xml" << false;
    }
    void feedMustBeHttpsOrThisMachine()
    {
        QFETCH(QString, feed);
        QFETCH(bool, acceptable);
        QCOMPARE(Updater::isAcceptableFeedUrl(QUrl(feed)), acceptable);

        Updates updates([&] { return bundle("1.0.0", "5", feed); }, m_outside->options());
        QCOMPARE(updates.canCheck(), acceptable);
        updates.checkNow();
        QCOMPARE(m_outside->fetched, acceptable ? QList<QUrl> {QUrl(feed)} : QList<QUrl> {});
    }

    void canCheckFollowsTheUpdater()
    {
        Updates updates([] { return bundle("1.4.0", "140"); }, m_outside->options());
        QVERIFY(updates.canCheck());
        QSignalSpy changes(&updates, &Updates::canCheckChanged);

        updates.checkNow();
        QCOMPARE(m_outside->fetched.size(), 1);
        QVERIFY(!updates.canCheck());
        updates.checkNow(); // a second press while the first check runs starts nothing
        QCOMPARE(m_outside->fetched.size(), 1);

        // The check stays under way while its message is on screen.
        m_outside->reply(feedWith(release("140", "1.4.0")));
        QCOMPARE(m_outside->prompts.size(), 1);
        QVERIFY(!updates.canCheck());
        m_outside->answer(UpdatePrompt::Choice::dismiss);
        QVERIFY(updates.canCheck());
        QCOMPARE(changes.count(), 2);
    }

    // ---- The automatic switch ---------------------------------------------------------------------

    void turningAutomaticOffWritesTheUpdaterFirst()
    {
        Updates updates([] { return bundle("1.4.0", "140"); }, m_outside->options());
        QVERIFY(updates.automatic());
        QVERIFY(updates.controller()->nextAutomaticCheck().isValid());

        QList<bool> seenByUpdater;
        QList<QVariant> seenInSettings;
        connect(&updates, &Updates::automaticChanged, this, [&] {
            QCOMPARE(updates.automatic(), false);
            seenByUpdater << updates.controller()->automaticallyChecks();
            seenInSettings
                << QSettings(m_outside->settingsPath(), QSettings::IniFormat).value(Updater::kAutomaticKey);
        });
        updates.setAutomatic(false);
        updates.setAutomatic(false); // observers hear every write
        QCOMPARE(seenByUpdater, (QList<bool> {false, false}));
        QCOMPARE(seenInSettings, (QList<QVariant> {false, false}));
        QVERIFY(!updates.controller()->nextAutomaticCheck().isValid());
    }

    void automaticStartsFromTheStoredSetting()
    {
        QSettings(m_outside->settingsPath(), QSettings::IniFormat).setValue(Updater::kAutomaticKey, false);
        Updates updates([] { return bundle("1.4.0", "140"); }, m_outside->options());
        QVERIFY(!updates.automatic());
        QVERIFY(updates.canCheck());
        QVERIFY(!updates.controller()->nextAutomaticCheck().isValid());
    }

    // ---- What a check tells the user --------------------------------------------------------------

    void manualCheckReportsEveryOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mentions");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("notes");
        const int ok = int(FeedResponse::Status::ok);
        QTest::newRow("up to date") << ok << feedWith(release("140", "1.4.0") + release("139", "1.3.9"))
                                    << "You\u2019re up to date"
                                    << "1.4.0 (140)" << false << false << false;
        QTest::newRow("newer release with notes")
            << ok << feedWith(release("140", "1.4.0") + release("150", "1.5.0", kNotes))
            << "A new version of Tarnu is available"
            << "1.5.0" << false << true << true;
        QTest::newRow("newer release without notes")
            << ok << feedWith(release("150", "1.5.0")) << "A new version of Tarnu is available"
            << "1.4.0 (140)" << false << true << false;
        QTest::newRow("server out of reach")
            << int(FeedResponse::Status::unreachable) << QByteArray() << "Couldn\u2019t check for updates"
            << "reach" << true << false << false;
        QTest::newRow("feed too large")
            << int(FeedResponse::Status::tooLarge) << QByteArray() << "Couldn\u2019t check for updates"
            << "read" << true << false << false;
        QTest::newRow("not a feed") << ok << QByteArray("<html>502 Bad Gateway</html>")
                                    << "Couldn\u2019t check for updates"
                                    << "read" << true << false << false;
    }
    void manualCheckReportsEveryOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, mentions);
        QFETCH(bool, warning);
        QFETCH(bool, download);
        QFETCH(bool, notes);

        Updates updates([] { return bundle("1.4.0", "140"); }, m_outside->options());
        updates.checkNow();
        m_outside->reply(FeedResponse::Status(status), body);
        QCOMPARE(m_outside->prompts.size(), 1);
        const UpdatePrompt &prompt = m_outside->prompts.first();
        QCOMPARE(prompt.title, title);
        QVERIFY2(prompt.text.contains(mentions), qPrintable(prompt.text));
        QCOMPARE(prompt.warning, warning);
        QCOMPARE(!prompt.downloadLabel.isEmpty(), download);
        QCOMPARE(!prompt.releaseNotesLabel.isEmpty(), notes);
        QVERIFY(!prompt.dismissLabel.isEmpty());
        QVERIFY(!prompt.rightToLeft);
    }

    void downloadAndNotesOpenInTheBrowser()
    {
        Updates updates([] { return bundle("1.4.0", "140"); }, m_outside->options());
        updates.checkNow();
        m_outside->reply(feedWith(release("150", "1.5.0", kNotes)));

        // Reading the notes keeps the offer open.
        m_outside->answer(UpdatePrompt::Choice::releaseNotes);
        QCOMPARE(m_outside->opened, QList<QUrl> {QUrl("https://tarnu.example.invalid/notes")});
        QCOMPARE(m_outside->prompts.size(), 2);
        QVERIFY(!updates.canCheck());

        m_outside->answer(UpdatePrompt::Choice::download);
        QCOMPARE(m_outside->opened.last(), QUrl("https://downloads.example.invalid/Tarnu-1.5.0.tar.xz"));
        QVERIFY(updates.canCheck());

        // "Later" opens nothing.
        updates.checkNow();
        m_outside->reply(feedWith(release("150", "1.5.0", kNotes)));
        m_outside->answer(UpdatePrompt::Choice::dismiss);
        QCOMPARE(m_outside->opened.size(), 2);
        QVERIFY(updates.canCheck());
    }

    void lateOrRepeatedAnswersAreIgnored()
    {
        auto updates = std::make_unique<Updates>([] { return bundle("1.4.0", "140"); }, m_outside->options());
        updates->checkNow();
        auto fetchDone = m_outside->pendingFetch;
        m_outside->reply(feedWith(release("150", "1.5.0")));
        fetchDone({FeedResponse::Status::ok, feedWith(release("160", "1.6.0")), {}});
        QCOMPARE(m_outside->prompts.size(), 1);

        auto answer = m_outside->pendingAnswer;
        m_outside->answer(UpdatePrompt::Choice::download);
        answer(UpdatePrompt::Choice::download);
        QCOMPARE(m_outside->opened.size(), 1);

        // A fetch that ends after the controller is gone reaches nothing.
        updates->checkNow();
        auto orphan = m_outside->pendingFetch;
        updates.reset();
        orphan({FeedResponse::Status::ok, feedWith(release("160", "1.6.0")), {}});
        QCOMPARE(m_outside->prompts.size(), 1);
    }

    void messagesFollowTheReadersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("en") << "en" << false;
        QTest::newRow("ar") << "ar" << true;
        QTest::newRow("unknown reads as English") << "fr" << false;
    }
    void messagesFollowTheReadersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, rightToLeft);
        UpdateCheckResult result;
        result.kind = UpdateCheckResult::Kind::available;
        result.item = AppcastItem {};
        result.item->displayVersion = QStringLiteral("2.0.0-beta.1 ") + QString(200, u'9');
        result.item->releaseNotesUrl = QUrl("https://tarnu.example.invalid/notes");
        const UpdatePrompt prompt = promptFor(result, QStringLiteral("1.4.0 (140)"), language);
        QCOMPARE(prompt.rightToLeft, rightToLeft);
        QCOMPARE(prompt.title.contains(u'\u064A'), rightToLeft); // an Arabic letter
        // Versions sit in isolates so that their dots and digits keep their order in Arabic, and
        // a long one from the feed is cut short.
        QVERIFY(prompt.text.contains(QStringLiteral("\u20661.4.0 (140)\u2069")));
        const qsizetype start = prompt.text.indexOf(QStringLiteral("\u20662.0.0-beta.1"));
        QVERIFY(start >= 0);
        QCOMPARE(prompt.text.indexOf(u'\u2069', start) - start - 1, 64);
        QVERIFY(!prompt.downloadLabel.isEmpty() && !prompt.releaseNotesLabel.isEmpty());
    }

    // The client's own message window: the feed's text shows as plain text, never as markup, in
    // the reader's direction, and Download opens the release.
    void defaultMessageShowsFeedTextAsTextAndDownloads()
    {
        Updater::Options options = m_outside->options();
        options.present = nullptr;
        m_outside->language = QStringLiteral("ar");
        Updates updates([] { return bundle("1.4.0", "140"); }, options);
        updates.checkNow();
        m_outside->reply(feedWith(release("150", "&lt;img src=x&gt;")));

        UpdatePromptWindow *prompt = nullptr;
        QTRY_VERIFY((prompt = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<UpdatePromptWindow *>(w); p && p->isVisible())
                    return p;
            return static_cast<UpdatePromptWindow *>(nullptr);
        }()));
        QVERIFY(prompt->textView()->text().contains(QStringLiteral("<img src=x>")));
        QVERIFY(!prompt->textView()->isUserText() || prompt->textView()->text().contains(u'<'));
        QCOMPARE(prompt->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Screen readers get the message with its versions, but not the isolates around them.
        const QString spoken
            = QAccessible::queryAccessibleInterface(prompt->textView())->text(QAccessible::Name);
        QVERIFY(spoken.contains(QStringLiteral("1.4.0 (140)")));
        QVERIFY(std::none_of(spoken.cbegin(), spoken.cend(),
            [](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; }));
        QVERIFY(prompt->downloadButton());
        QCOMPARE(prompt->downloadButton()->text(), QStringLiteral("تنزيل"));
        QPointer<UpdatePromptWindow> guard(prompt);
        QTest::mouseClick(prompt->downloadButton(), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QCOMPARE(m_outside->opened,
            QList<QUrl> {QUrl("https://downloads.example.invalid/Tarnu-%3Cimg%20src=x%3E.tar.xz")});
        QVERIFY(updates.canCheck());
    }

    // The automatic check's message, about a minute after start, while the user types: it blocks
    // no window, the typing goes on where it was, and a Space typed starts no download.
    void anAutomaticMessageBlocksNothingAndTakesNoKeyboard()
    {
        QWidget main;
        auto *edit = new QLineEdit(&main);
        main.resize(400, 200);
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(edit->hasFocus());

        Updater::Options options = m_outside->options();
        options.present = nullptr;
        Updates updates([] { return bundle("1.4.0", "140"); }, options);
        m_outside->step(61s);
        updates.controller()->checkIfDue();
        m_outside->reply(feedWith(release("150", "1.5.0")));
        QTRY_VERIFY([] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<UpdatePromptWindow *>(w) && w->isVisible())
                    return true;
            return false;
        }());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QTest::keyClick(main.windowHandle(), Qt::Key_Space);
        QTest::keyClick(main.windowHandle(), 'a');
        QCOMPARE(edit->text(), QStringLiteral(" a"));
        QVERIFY(m_outside->opened.isEmpty());
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<UpdatePromptWindow *>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- The daily schedule -----------------------------------------------------------------------

    void automaticCheckRunsOnceADay()
    {
        Updates updates([] { return bundle("1.4.0", "140"); }, m_outside->options());
        Updater *updater = updates.controller();
        const QDateTime launch = m_outside->now;
        // Never during the launch itself.
        QCOMPARE(updater->nextAutomaticCheck(), launch.addSecs(60));
        m_outside->step(30s);
        updater->checkIfDue();
        QVERIFY(m_outside->fetched.isEmpty());

        m_outside->step(31s);
        updater->checkIfDue();
        QCOMPARE(m_outside->fetched.size(), 1);
        const QDateTime first = m_outside->now;
        QCOMPARE(updater->lastCheck(), first);
        QCOMPARE(updater->nextAutomaticCheck(), first.addDays(1));
        m_outside->reply(feedWith(release("140", "1.4.0")));
        QVERIFY(m_outside->prompts.isEmpty()); // up to date: nothing to say
        QVERIFY(updates.canCheck());

        m_outside->step(23h);
        updater->checkIfDue();
        QCOMPARE(m_outside->fetched.size(), 1);
        m_outside->step(1h);
        updater->checkIfDue();
        QCOMPARE(m_outside->fetched.size(), 2);
        m_outside->reply(FeedResponse::Status::unreachable);
        QVERIFY(m_outside->prompts.isEmpty()); // failures are not reported either

        // A check the user starts counts: the automatic one waits a full day after it.
        m_outside->step(12h);
        updates.checkNow();
        m_outside->reply(feedWith(release("140", "1.4.0")));
        m_outside->answer(UpdatePrompt::Choice::dismiss);
        m_outside->step(13h);
        updater->checkIfDue();
        QCOMPARE(m_outside->fetched.size(), 3);
        m_outside->step(11h);
        updater->checkIfDue();
        QCOMPARE(m_outside->fetched.size(), 4);

        // A release found by the automatic check is offered.
        m_outside->reply(feedWith(release("150", "1.5.0")));
        QCOMPARE(m_outside->prompts.size(), 2);
        QVERIFY(!m_outside->prompts.last().downloadLabel.isEmpty());
        m_outside->answer(UpdatePrompt::Choice::dismiss);

        // Off means off, however late it gets; on again picks up from the last check.
        updates.setAutomatic(false);
        m_outside->step(72h);
        updater->checkIfDue();
        QCOMPARE(m_outside->fetched.size(), 4);
        updates.setAutomatic(true);
        QVERIFY(updater->nextAutomaticCheck() <= m_outside->now);
        updater->checkIfDue();
        QCOMPARE(m_outside->fetched.size(), 5);
    }

    void scheduleKeepsAcrossLaunchesAndClockChanges_data()
    {
        QTest::addColumn<qint64>("lastCheckAgo"); // seconds before launch
        QTest::addColumn<qint64>("dueAfterLaunch");
        QTest::newRow("checked ten hours ago") << qint64(10 * 3600) << qint64(14 * 3600);
        QTest::newRow("overdue waits out the launch") << qint64(30 * 3600) << qint64(60);
        QTest::newRow("clock set back a week") << qint64(-7 * 24 * 3600) << qint64(24 * 3600);
    }
    void scheduleKeepsAcrossLaunchesAndClockChanges()
    {
        QFETCH(qint64, lastCheckAgo);
        QFETCH(qint64, dueAfterLaunch);
        const QDateTime last = m_outside->now.addSecs(-lastCheckAgo);
        QSettings(m_outside->settingsPath(), QSettings::IniFormat)
            .setValue(Updater::kLastCheckKey, last.toString(Qt::ISODateWithMs));
        Updates updates([] { return bundle("1.4.0", "140"); }, m_outside->options());
        QCOMPARE(updates.controller()->nextAutomaticCheck(), m_outside->now.addSecs(dueAfterLaunch));
    }

    void overdueCheckRunsFromTheUpdatersOwnTimer()
    {
        Updater::Options options = m_outside->options();
        options.launchDelay = 0s;
        Updates updates([] { return bundle("1.4.0", "140"); }, options);
        QTRY_COMPARE(m_outside->fetched.size(), 1);
    }

    void rolloutGroupIsDrawnOnceAndKept()
    {
        Updater::Options options = m_outside->options();
        options.rolloutGroup.reset();
        const QString items = QStringLiteral(
            "<pubDate>%1</pubDate><sparkle:phasedRolloutInterval>3600</sparkle:phasedRolloutInterval>")
                                  .arg(m_outside->now.addSecs(-3 * 3600 - 1).toString(Qt::RFC2822Date));
        const QByteArray feed = feedWith(release("150", "1.5.0", items.toUtf8()));
        Updates updates([] { return bundle("1.4.0", "140"); }, options);
        m_outside->step(61s);
        updates.controller()->checkIfDue();
        m_outside->reply(feed);
        const QVariant group
            = QSettings(m_outside->settingsPath(), QSettings::IniFormat).value(Updater::kRolloutGroupKey);
        QVERIFY(group.isValid());
        QVERIFY(group.toInt() >= 0 && group.toInt() <= 6);
        // Groups up to 3 have been reached three hours after publication; later groups wait.
        QCOMPARE(m_outside->prompts.size(), group.toInt() <= 3 ? 1 : 0);

        // A later launch keeps the group it drew.
        Updates again([] { return bundle("1.4.0", "140"); }, options);
        m_outside->step(25h);
        again.controller()->checkIfDue();
        m_outside->reply(feed);
        QCOMPARE(QSettings(m_outside->settingsPath(), QSettings::IniFormat).value(Updater::kRolloutGroupKey),
            group);
    }

    // ---- Reading the feed from a server -----------------------------------------------------------

    void readsTheFeedFromAServer_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("feed") << "/appcast.xml"_ba
                              << "A new version of Tarnu is available";
        QTest::newRow("redirect on this machine") << "/moved.xml"_ba
                                                  << "A new version of Tarnu is available";
        QTest::newRow("redirect off this machine over http") << "/away.xml"_ba
                                                             << "Couldn\u2019t check for updates";
        QTest::newRow("missing") << "/missing.xml"_ba
                                 << "Couldn\u2019t check for updates";
        QTest::newRow("too large, announced") << "/big.xml"_ba
                                              << "Couldn\u2019t check for updates";
        QTest::newRow("too large, unannounced") << "/endless.xml"_ba
                                                << "Couldn\u2019t check for updates";
    }
    void readsTheFeedFromAServer()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, title);
        FeedServer server;
        const QByteArray release
            = "<item><sparkle:version>150</sparkle:version>"
              "<sparkle:enclosure url='files/Tarnu_1.5.0.tar.xz' sparkle:os='linux'/></item>";
        server.routes["/appcast.xml"] = FeedServer::ok(feedWith(release));
        server.routes["/moved.xml"] = FeedServer::redirect(server.url("/appcast.xml").toEncoded());
        // Plain http to another host is refused even when that host would answer.
        QString outside;
        for (const QHostAddress &address : QNetworkInterface::allAddresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                outside = address.toString();
        if (path == "/away.xml" && outside.isEmpty())
            QSKIP("this machine has no address besides loopback");
        server.routes["/away.xml"] = FeedServer::redirect(server.url("/appcast.xml", outside).toEncoded());
        const QByteArray big = feedWith("<!-- " + QByteArray(kMaxAppcastBytes, 'x') + " -->");
        server.routes["/big.xml"] = FeedServer::ok(big);
        server.routes["/endless.xml"] = FeedServer::ok(big, false);

        Updater::Options options = m_outside->options();
        options.fetch = nullptr;
        const QUrl feed = server.url(QString::fromLatin1(path));
        Updates updates([&] { return bundle("1.4.0", "140", feed.toString()); }, options);
        updates.checkNow();
        QTRY_COMPARE_WITH_TIMEOUT(m_outside->prompts.size(), 1, 10000);
        QCOMPARE(m_outside->prompts.first().title, title);
        if (!m_outside->prompts.first().downloadLabel.isEmpty()) {
            m_outside->answer(UpdatePrompt::Choice::download);
            // Relative downloads resolve against where the feed was read.
            QCOMPARE(m_outside->opened, QList<QUrl> {server.url("/files/Tarnu_1.5.0.tar.xz")});
        }
    }

    void feedThatDripsIsGivenUpAtTheDeadline()
    {
        FeedServer server;
        server.drips.insert("/drip.xml");
        Updater::Options options = m_outside->options();
        options.fetch = nullptr;
        options.fetchTimeout = 400ms;
        Updates updates([&] { return bundle("1.4.0", "140", server.url("/drip.xml").toString()); }, options);
        updates.checkNow();
        QTRY_COMPARE_WITH_TIMEOUT(m_outside->prompts.size(), 1, 10000);
        QCOMPARE(m_outside->prompts.first().title, "Couldn\u2019t check for updates");
    }

private:
    std::unique_ptr<Outside> m_outside;
};

QTEST_MAIN(UpdatesTest)
#include "tst_updates.moc"
