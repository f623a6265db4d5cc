// Records far beyond anything the client writes, stored on tarnu-devserver as another person, a
// peer or an older client could store them, and opened in the real screens: huge bodies, a huge
// title and topic, comments of stacked marks or a megabyte, a poll and a checklist of 100,000
// entries, names with direction overrides, a notification dated 1e300. What the screens hand to
// the text layout and the rows they make stay under fixed caps (counted, not timed), nothing
// unsafe opens, and the memory a huge body took returns once its idea is left.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "DevServer/DevServerHarness.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Platform/MemoryTrim.h"
#include "Support/BodyViewProbe.h"
#include "Support/ScreenReader.h"
#include "Support/SpaceViewProbe.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/SpaceView.h"
#include "Tarnu/Today/TodayView.h"
#include "TarnuCore/Body/BodyModel.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/TextBudget.h"

#include "Kit/KitFixture.h"
#include "Support/FakeTokenProvider.h"
#include "Support/LiveRigs.h"
#include "Support/Paths.h"
#include "Support/TaskProbe.h"
#include "Support/TodayViewProbe.h"
#include "Support/Waits.h"

using namespace tarnu;
using namespace tarnu::testing;

// The address sanitizer keeps freed memory in quarantine: there, what the process holds says
// nothing of what the client gave back.
#if defined(__SANITIZE_ADDRESS__)
#define HOSTILE_MEMORY_IS_QUARANTINED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_MEMORY_IS_QUARANTINED 1
#endif
#endif

namespace {

// The longest text any screen may hand to the text layout at once: a free-flowing text's cap
// and its ellipsis, or a piece of a body. Every hostile text below is far longer.
constexpr qsizetype kLongestLaidOut = std::max(TextBudget::kFreeGraphemes + 1, Body::kPieceUnits);
// Rows one list of a block's entries may make.
constexpr qsizetype kMostRows = kMaxElementRows;
// What a screen may still hold once a huge body's idea is left.
constexpr qint64 kKeptAfterLeavingKb = 60 * 1024;
// How long a hostile record may take to arrive and be shown at the most: the server sends megabytes
// of it, and under the sanitizers on a loaded machine that alone takes tens of seconds. A bound
// for a failure only: every wait ends as soon as what it waits for is there.
constexpr int kHostileWaitMs = 60000;

QJsonObject textNode(const QString &text)
{
    return {{"type", "text"}, {"text", text}};
}

QJsonObject paragraph(const QString &text)
{
    return {{"type", "paragraph"}, {"content", QJsonArray {textNode(text)}}};
}

QJsonObject doc(const QJsonArray &content)
{
    return {{"type", "doc"}, {"content", content}};
}

QJsonObject idea(const QString &id, const QString &title, const QJsonObject &body, int order)
{
    return {{"_id", id}, {"spaceId", "sp_hostile"}, {"title", title}, {"status", "open"}, {"order", order},
        {"authorId", "us_omar"}, {"authorName", QStringLiteral("\u202Egnp.exe")}, {"authorImageUrl", ""},
        {"createdAt", QJsonObject {{"$now", "-1d"}}}, {"description", ""}, {"body", body}};
}

QJsonObject block(const QString &id, const QString &type, const QJsonObject &content)
{
    return {{"_id", id}, {"ideaId", "id_h_blocks"}, {"spaceId", "sp_hostile"}, {"type", type},
        {"authorId", "us_omar"}, {"authorName", QStringLiteral("\u202EnimdA")}, {"content", content},
        {"_creationTime", QJsonObject {{"$now", "-1h"}}}};
}

// The demo data set with the hostile records added.
bool writeFixture(const QString &path)
{
    QFile demo(sourceDir() + QStringLiteral("/Tools/DevServer/fixtures/demo.json"));
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(demo.readAll()).object();
    QJsonObject tables = root.value("tables").toObject();
    auto append = [&](const char *table, const QJsonObject &record) {
        QJsonArray rows = tables.value(QLatin1String(table)).toArray();
        rows.append(record);
        tables.insert(QLatin1String(table), rows);
    };
    const QString words = QStringLiteral("lorem ipsum dolor sit amet ").repeated(8);
    const QString megabyte = words.repeated(1000000 / words.size());

    append("spaces",
        {{"_id", "sp_hostile"}, {"topic", QStringLiteral("topic ").repeated(1000000 / 6)},
            {"createdAt", QJsonObject {{"$now", "-2d"}}}, {"latestActivityAt", QJsonObject {{"$now", "-1m"}}},
            {"isLocked", false}, {"trashedAt", QJsonValue::Null}});
    append("members",
        {{"_id", "mb_hostile"}, {"spaceId", "sp_hostile"}, {"userId", "us_demo"}, {"role", "host"},
            {"status", "active"}, {"pinnedAt", QJsonValue::Null}, {"archivedAt", QJsonValue::Null},
            {"muted", false}, {"lastOpenedAt", QJsonObject {{"$now", "-1d"}}},
            {"createdAt", QJsonObject {{"$now", "-2d"}}}});

    QJsonArray paragraphs;
    for (int i = 0; i < 50000; ++i)
        paragraphs.append(paragraph(QString(200, u'w')));
    append("ideas", idea("id_h_paragraphs", "Paragraphs", doc(paragraphs), 1));
    append("ideas", idea("id_h_onenode", "One node", doc({paragraph(megabyte.repeated(10))}), 2));
    append("ideas", idea("id_h_word", "One word", doc({paragraph(QString(1000000, u'x'))}), 3));
    append("ideas", idea("id_h_words", "Words", doc({paragraph(megabyte)}), 4));
    append("ideas", idea("id_h_title", QStringLiteral("title ").repeated(900000 / 6), doc({}), 5));
    // Links that must never open: only web and mail addresses are links.
    QJsonArray unsafe;
    for (const char *href :
        {"javascript:alert(1)", "file:///etc/passwd", "tarnu://sign-in?x=1", "data:text/html,x"}) {
        unsafe.append(QJsonObject {{"type", "paragraph"},
            {"content",
                QJsonArray {QJsonObject {{"type", "text"}, {"text", "click"},
                    {"marks",
                        QJsonArray {
                            QJsonObject {{"type", "link"}, {"attrs", QJsonObject {{"href", href}}}}}}}}}});
    }
    append("ideas", idea("id_h_blocks", "Blocks", doc(unsafe), 6));

    append("blocks",
        block("bk_h_marks", "comment",
            {{"category", "support"}, {"text", QStringLiteral("e") + QString(10000, QChar(0x0301))},
                {"agrees", QJsonArray {}}, {"answers", QJsonArray {}}}));
    append("blocks",
        block("bk_h_long", "comment",
            {{"category", "support"}, {"text", megabyte}, {"agrees", QJsonArray {}},
                {"answers", QJsonArray {}}}));
    QJsonArray options;
    QJsonArray items;
    for (int i = 0; i < 100000; ++i) {
        options.append(QJsonObject {
            {"id", i + 1}, {"text", QStringLiteral("option %1").arg(i)}, {"votes", QJsonArray {}}});
        items.append(
            QJsonObject {{"id", i + 1}, {"text", QStringLiteral("row %1").arg(i)}, {"checked", i % 2 == 0}});
    }
    append("blocks",
        block("bk_h_poll", "poll", {{"question", "Which?"}, {"options", options}, {"status", "open"}}));
    append("blocks", block("bk_h_checklist", "checklist", {{"title", "All of it"}, {"items", items}}));

    append("notifications",
        {{"_id", "nt_hostile"}, {"userId", "us_demo"}, {"kind", "mention"}, {"read", false},
            {"createdAt", 1e300}, {"path", "/spaces/sp_hostile/ideas/id_h_blocks"},
            {"params",
                QJsonObject {{"actorName", QStringLiteral("\u202EnimdA")}, {"actorImageUrl", ""},
                    {"excerpt", megabyte}, {"ideaTitle", "Blocks"}, {"spaceTopic", "Hostile"}}}});

    root.insert("tables", tables);
    QFile out(path);
    return out.open(QIODevice::WriteOnly)
        && out.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) > 0;
}

// The resident memory of this process, in kilobytes.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

bool hasOverride(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x202A && c.unicode() <= 0x202E)
            return true;
    }
    return false;
}

// Every text the widget's kit texts show.
QStringList shownTexts(const QWidget &root)
{
    QStringList texts;
    for (const Txt *t : root.findChildren<Txt *>())
        texts << t->text();
    for (const UserText *t : root.findChildren<UserText *>())
        texts << t->text();
    return texts;
}

} // namespace

class HostileLiveTest : public QObject {
    Q_OBJECT
    TestObjects own;

    QTemporaryDir m_dir;
    // The slot holding the client logged in to the server.
    Backend m_backend;
    DevServerProcess m_server;
    std::shared_ptr<FakeTokenProvider> m_tokens = std::make_shared<FakeTokenProvider>();
    Router m_router;
    QList<QUrl> m_opened;

    Objects objects(Hub *hub = nullptr)
    {
        return own.objects({.router = &m_router,
            .prefs = Prefs::shared(),
            .hub = hub,
            .toasts = Toasts::shared(),
            .backend = &m_backend});
    }

    std::unique_ptr<IdeaDetail> detail(const char *ideaId)
    {
        const JSON room = JSON::fromQJsonValue(
            m_server.query(QStringLiteral("spaces:getById"), {{QStringLiteral("spaceId"), "sp_hostile"}}));
        // The idea's record as the space's list has it (title, status), as the space screen passes it.
        JSON idea = JSON::object({{"_id", JSON(QString::fromLatin1(ideaId))}});
        const JSON ideas = JSON::fromQJsonValue(
            m_server.query(QStringLiteral("ideas:getBySpace"), {{QStringLiteral("spaceId"), "sp_hostile"}}));
        for (const JSON &record : Idea::list(ideas)) {
            if (record.id() == QLatin1String(ideaId))
                idea = record;
        }
        auto view = std::make_unique<IdeaDetail>(room, idea, 1, objects());
        view->resize(1180, 780);
        view->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::ScreenReader::start();
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
        const QString fixture = m_dir.filePath(QStringLiteral("hostile.json"));
        QVERIFY(writeFixture(fixture));
        QVERIFY(m_server.start({QStringLiteral("--fixture"), fixture}));
        m_tokens->token = m_server.token();
        auto client = std::make_unique<ConvexClient>(QUrl(m_server.httpBase()), m_tokens);
        ConvexClient *raw = client.get();
        m_backend.setClient(std::move(client));
        TaskProbe<> login(raw->logIn());
        QVERIFY(QTest::qWaitFor([&] { return login.isDone(); }, 10000) && login.succeeded());
    }

    void cleanupTestCase() { m_backend.setClient(nullptr); }

    void init() { TextBudget::meter().reset(); }

    void hugeBodiesAreLaidOutInSlicesAndLeaveNothingBehind_data()
    {
        QTest::addColumn<QByteArray>("idea");
        QTest::addColumn<bool>("cut");
        QTest::newRow("10 MB in 50,000 paragraphs") << QByteArray("id_h_paragraphs") << true;
        QTest::newRow("10 MB in one text node") << QByteArray("id_h_onenode") << true;
        QTest::newRow("1 MB, one word") << QByteArray("id_h_word") << true;
        QTest::newRow("1 MB of words") << QByteArray("id_h_words") << false;
    }

    void hugeBodiesAreLaidOutInSlicesAndLeaveNothingBehind()
    {
        QFETCH(QByteArray, idea);
        QFETCH(bool, cut);
        const qint64 before = residentKb();
        {
            auto view = detail(idea.constData());
            QTRY_VERIFY_WITH_TIMEOUT(view->bodies()->value().has_value(), kHostileWaitMs);
            BodyView *body = view->bodyView();
            QTRY_VERIFY_WITH_TIMEOUT(!body->blocks().empty(), kHostileWaitMs);
            QCOMPARE(body->isCut(), cut);
            // Laid out in many slices, none handing more than a piece to the layout at once.
            QTRY_VERIFY_WITH_TIMEOUT(!BodyViewProbe::layingOut(body), 60000);
            QVERIFY(BodyViewProbe::slices(body) > 10);
            QVERIFY(TextBudget::meter().longest <= kLongestLaidOut);
            QVERIFY(body->plainText().size() <= Body::kMaxUnits + 200);
        }
        test::runQueuedWork();
#ifndef HOSTILE_MEMORY_IS_QUARANTINED
        // Given back once the application has been left alone a moment, and from another thread
        // a moment more.
        (void)QTest::qWaitFor(
            [&] { return residentKb() - before < kKeptAfterLeavingKb; }, MemoryTrim::kQuietMs + 5000);
        const qint64 after = residentKb();
        QVERIFY2(after - before < kKeptAfterLeavingKb,
            qPrintable(QStringLiteral("%1 kB kept").arg(after - before)));
#else
        Q_UNUSED(before);
#endif
    }

    void hostileBlocksAreBounded()
    {
        auto view = detail("id_h_blocks");
        QTRY_VERIFY_WITH_TIMEOUT(view->blockRows().size() >= 4, kHostileWaitMs);
        // The poll and the checklist make at most a bounded number of rows, and say how many more.
        auto *poll = view->findChild<PollBody *>();
        auto *checklist = view->findChild<ChecklistBody *>();
        QVERIFY(poll && checklist);
        // Counted and made over several turns.
        QTRY_COMPARE_WITH_TIMEOUT(poll->rows().size(), kMostRows, kHostileWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(checklist->rows().size(), kMostRows, kHostileWaitMs);
        QVERIFY(view->findChildren<PollRow *>().size() <= kMostRows);
        QVERIFY(view->findChildren<ChecklistRow *>().size() <= kMostRows);
        const QStringList texts = shownTexts(*view);
        QVERIFY(texts.contains(Prefs::shared()->copy().count(u"blocks.meta.moreRows", 100000 - kMostRows)));
        // The comments: a mark-stacked letter and a megabyte, cut before the layout sees them.
        QVERIFY(TextBudget::meter().longest <= kLongestLaidOut);
        for (const QString &text : texts) {
            QVERIFY(text.size() <= kLongestLaidOut);
            QVERIFY2(!hasOverride(text), qPrintable(text));
        }
        // No link of the body opens anything: none of its addresses is a web or mail address.
        QVERIFY(view->bodyView()->linkRects().isEmpty());
        view->bodyView()->setLinkOpener([this](const QUrl &url) { m_opened << url; });
        for (int y = 4; y < view->bodyView()->height(); y += 8)
            QTest::mouseClick(view->bodyView(), Qt::LeftButton, {}, QPoint(12, y));
        QVERIFY(m_opened.isEmpty());
        // Names written with an override read in their own order.
        QVERIFY(texts.join(u' ').contains(QStringLiteral("gnp.exe"))
            || texts.join(u' ').contains(QStringLiteral("nimdA")));
    }

    void aHugeTitleInTheListAndTheDetail()
    {
        auto space = std::make_unique<SpaceView>(QStringLiteral("sp_hostile"), objects());
        space->resize(1180, 780);
        space->show();
        QTRY_VERIFY_WITH_TIMEOUT(SpaceViewProbe::ideaList(space.get())->rows().size() >= 6, kHostileWaitMs);
        space->grab();
        auto view = detail("id_h_title");
        QTRY_VERIFY_WITH_TIMEOUT(view->titleLabel()->text().size() > 100, kHostileWaitMs);
        view->grab();
        QVERIFY(view->titleLabel()->text().size() <= kLongestLaidOut);
        QVERIFY(TextBudget::meter().longest <= kLongestLaidOut);
    }

    void theHubsHostileRecordsAtOnce()
    {
        Hub hub {&m_backend};
        hub.setConnectedCheck([] { return true; });
        hub.start();
        {
            TodayView today(objects(&hub));
            today.resize(1180, 780);
            today.show();
            QTRY_VERIFY_WITH_TIMEOUT(!TodayViewProbe::loading(&today), kHostileWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(TodayViewProbe::tiles(&today).size() > 1, kHostileWaitMs);
            today.grab();
            QVERIFY(TextBudget::meter().longest <= kLongestLaidOut);
            for (const QString &text : shownTexts(today))
                QVERIFY(text.size() <= kLongestLaidOut);
        }
        {
            // A notification dated 1e300 shows no age; its actor's override is gone.
            InboxView inbox(objects(&hub));
            inbox.resize(1180, 780);
            inbox.show();
            QTRY_VERIFY_WITH_TIMEOUT(!inbox.rows().isEmpty(), kHostileWaitMs);
            inbox.grab();
            QVERIFY(TextBudget::meter().longest <= kLongestLaidOut);
            for (const QString &text : shownTexts(inbox)) {
                QVERIFY(text.size() <= kLongestLaidOut);
                QVERIFY(!hasOverride(text));
                QVERIFY(!text.contains(QStringLiteral("-56")));
            }
        }
        hub.reset();
    }
};

QTEST_MAIN(HostileLiveTest)
#include "tst_hostilelive.moc"
