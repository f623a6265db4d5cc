// Pictures of the inbox, my-actions and search pages loading, empty and full, in English and
// Arabic, light and dark. Written to <build>/screenshots/lists-<page>-<state>-<language>-<theme>.png
// for review.
#include <QDir>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/HeldWallClock.h"
#include "Support/Paths.h"
#include "Support/Shots.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Lists/ActionsView.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Lists/SearchView.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"

using namespace tarnu;
using namespace std::chrono_literals;

namespace {

// Records are stamped from the test's own clock, so an age reads the same on every run.
JSON inbox(bool arabic, qint64 now)
{
    // Converts an age in minutes into a millisecond timestamp counted back from the test clock;
    // ago(90) is now minus 5,400,000.
    const auto ago = [now](qint64 minutes) { return now - minutes * 60'000; };
    // Builds one notification record; every record carries the path "inbox", and the actor, space
    // topic and excerpt go into a nested "params" object.
    const auto n = [](const char *id, const char *kind, bool read, qint64 at, const QString &actor,
                       const QString &space, const QString &excerpt) {
        return JSON::object({{"_id", id}, {"kind", kind}, {"read", read}, {"path", "inbox"},
            {"createdAt", double(at)},
            {"params", JSON::object({{"actorName", actor}, {"spaceTopic", space}, {"excerpt", excerpt}})}});
    };
    // The Arabic list holds the same four kinds as the English one: two unread records and two
    // read ones, four minutes, ninety minutes, twenty-six hours and four days old. The second
    // record is in Latin script, so the picture also has a line of the other direction.
    if (arabic) {
        return JSON(QList<JSON> {
            n("n1", "mention", false, ago(4), QStringLiteral("ريم"), QStringLiteral("خطة الإطلاق الصيفي"),
                QStringLiteral("هل نؤجل الحملة أسبوعاً حتى نجهز الصفحة؟")),
            n("n2", "reply", false, ago(90), QStringLiteral("Omar Haddad"), QStringLiteral("Launch plan"),
                QStringLiteral("Agreed, let's ship the beta on Monday.")),
            n("n3", "assigned", true, ago(60 * 26), QStringLiteral("سلمى"),
                QStringLiteral("خطة الميزانية 2026"), QStringLiteral("راجعي أرقام الربع الثالث")),
            n("n4", "due_soon", true, ago(60 * 24 * 4), QString(), QStringLiteral("التسويق"), QString())});
    }
    // In the English list the second record is in Arabic; the "due_soon" record has an empty actor
    // and excerpt, so the row is drawn with only its space topic.
    return JSON(QList<JSON> {
        n("n1", "mention", false, ago(4), QStringLiteral("Rana Aziz"), QStringLiteral("Launch plan"),
            QStringLiteral("Should we push the campaign a week so the landing page is ready?")),
        n("n2", "reply", false, ago(90), QStringLiteral("عمر حداد"), QStringLiteral("خطة الإطلاق"),
            QStringLiteral("موافق، لنطلق النسخة التجريبية يوم الاثنين")),
        n("n3", "assigned", true, ago(60 * 26), QStringLiteral("Salma"), QStringLiteral("Budget 2026"),
            QStringLiteral("Review the third-quarter numbers")),
        n("n4", "due_soon", true, ago(60 * 24 * 4), QString(), QStringLiteral("Marketing"), QString())});
}

JSON actions(bool arabic, qint64 wallNow)
{
    // One day in milliseconds; due dates below are whole days either side of the fixed wall clock.
    const double day = 86'400'000;
    const double now = double(wallNow);
    // Builds one action item; "dueAt" is added only when a due time is given, so the item without
    // a due date has no such key at all, and every item points at idea "i1".
    const auto a = [](const char *space, const QString &topic, const char *block, double item,
                       const QString &text, const QString &idea, std::optional<double> due, bool done) {
        QList<JSON::Member> m {{"spaceId", space}, {"spaceTopic", topic}, {"blockId", block},
            {"itemId", item}, {"text", text}, {"ideaTitle", idea}, {"ideaId", "i1"}, {"done", done}};
        if (due)
            m.append({"dueAt", *due});
        return JSON::object(m);
    };
    const QString launch = arabic ? QStringLiteral("خطة الإطلاق الصيفي") : QStringLiteral("Launch plan");
    const QString budget = arabic ? QStringLiteral("خطة الميزانية 2026") : QStringLiteral("Budget 2026");
    // The answer wraps the items in "page": one open item two days overdue, one open item due in
    // five days, one open item with no due date and one done item that was due a day ago. The
    // second item's text is in the other script.
    return JSON::object({{"page",
        JSON(QList<JSON> {
            a("s1", launch, "b1", 1,
                arabic ? QStringLiteral("تجهيز صفحة الهبوط") : QStringLiteral("Finish the landing page"),
                arabic ? QStringLiteral("قائمة مهام الإطلاق") : QStringLiteral("Launch checklist"),
                now - 2 * day, false),
            a("s2", budget, "b2", 1,
                arabic ? QStringLiteral("Review Q3 numbers") : QStringLiteral("مراجعة أرقام الربع الثالث"),
                arabic ? QStringLiteral("الميزانية") : QStringLiteral("Budget"), now + 5 * day, false),
            a("s1", launch, "b1", 2,
                arabic ? QStringLiteral("حجز موعد التصوير") : QStringLiteral("Book the photo shoot"),
                arabic ? QStringLiteral("قائمة مهام الإطلاق") : QStringLiteral("Launch checklist"),
                std::nullopt, false),
            a("s1", launch, "b1", 3,
                arabic ? QStringLiteral("كتابة البيان الصحفي") : QStringLiteral("Write the press release"),
                arabic ? QStringLiteral("قائمة مهام الإطلاق") : QStringLiteral("Launch checklist"), now - day,
                true)})}});
}

// The search answer holds one result of each kind, idea, comment and space; the comment snippet is
// long in English, and the space result is in the other script.
QByteArray results(bool arabic)
{
    return arabic ? QByteArray(R"({"results":[
        {"kind":"idea","spaceId":"s1","ideaId":"i1","spaceTopic":"خطة الإطلاق الصيفي","ideaTitle":"خطة الحملة","snippet":"خطة الحملة البريدية للصيف"},
        {"kind":"comment","spaceId":"s1","ideaId":"i2","blockId":"b1","spaceTopic":"خطة الإطلاق الصيفي","ideaTitle":"قائمة مهام الإطلاق","snippet":"نحتاج خطة بديلة للطقس إن أمطرت يوم الافتتاح"},
        {"kind":"space","spaceId":"s3","spaceTopic":"Launch plan","snippet":"Launch plan"}]})")
                  : QByteArray(R"({"results":[
        {"kind":"idea","spaceId":"s1","ideaId":"i1","spaceTopic":"Launch plan","ideaTitle":"Pricing plan","snippet":"Pricing plan for teams"},
        {"kind":"comment","spaceId":"s1","ideaId":"i2","blockId":"b1","spaceTopic":"Launch plan","ideaTitle":"Offline mode","snippet":"We should plan offline mode before the summer launch, or at least say when it comes."},
        {"kind":"space","spaceId":"s3","spaceTopic":"خطة التسويق","snippet":"خطة التسويق"}]})");
}

} // namespace

class ListShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
    }

    void pages_data()
    {
        // The rows cross three pages, three states, two languages and two themes, 36 in all; a tag
        // such as "inbox-full-ar-dark" also becomes the file name through currentDataTag() below.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        for (const char *page : {"inbox", "actions", "search"}) {
            for (const char *state : {"loading", "empty", "full"}) {
                for (const char *locale : {"en", "ar"}) {
                    for (bool dark : {false, true}) {
                        const QByteArray tag
                            = QByteArray(page) + '-' + state + '-' + locale + (dark ? "-dark" : "-light");
                        QTest::newRow(tag.constData()) << page << state << locale << dark;
                    }
                }
            }
        }
    }

    void pages()
    {
        TestObjects own;
        QFETCH(QString, page);
        QFETCH(QString, state);
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        // The language and theme are set directly from the row's columns instead of through a
        // shared helper.
        const bool arabic = locale == u"ar";
        test::setArabic(arabic);
        Theme::shared()->setDark(dark);

        FakeBackend::Installed fake;
        Router router;
        // The hub gets a connected check that always answers true before it starts, so the pages
        // behave as online.
        Hub hub {fake.backend()};
        hub.setConnectedCheck([] { return true; });
        hub.start();
        // The wall clock is held at the picture moment; the inbox ages and the action due dates
        // are computed from it, so the same text is drawn on every run.
        auto clock = std::make_shared<SteppedClock>();
        clock->setWallNow(test::pictureMoment());
        const Objects objects = own.objects({.router = &router,
            .prefs = Prefs::shared(),
            .hub = &hub,
            .toasts = Toasts::shared(),
            .clock = clock,
            .backend = fake.backend()});

        std::unique_ptr<QWidget> view;
        // For "loading" no answer is pushed on any page, so the picture shows the page still
        // waiting.
        if (page == u"inbox") {
            view = std::make_unique<InboxView>(objects);
            if (state == u"empty")
                fake->push(QStringLiteral("notifications:list"), JSON::array());
            else if (state == u"full")
                fake->push(QStringLiteral("notifications:list"),
                    inbox(arabic, clock->wallNow().toMSecsSinceEpoch()));
        } else if (page == u"actions") {
            view = std::make_unique<ActionsView>(objects);
            if (state == u"empty")
                fake->push(QStringLiteral("outcomes:getMyActions"), JSON::object({{"page", JSON::array()}}));
            else if (state == u"full")
                fake->push(QStringLiteral("outcomes:getMyActions"),
                    actions(arabic, clock->wallNow().toMSecsSinceEpoch()));
        } else {
            // The search view is created with new and then handed to the owning pointer, so its
            // query can be set through the concrete type while it is held as a plain widget.
            auto *search = new SearchView(objects);
            view.reset(search);
            search->setQuery(arabic ? QStringLiteral("خطة") : QStringLiteral("plan"));
            // The stepped clock is moved on by 160 ms after the query is set and before the answer
            // is pushed.
            clock->advance(160ms);
            if (state == u"empty")
                fake->push(QStringLiteral("search:query"), *JSON::parse(R"({"results":[]})"));
            else if (state == u"full")
                fake->push(QStringLiteral("search:query"), *JSON::parse(results(arabic)));
        }
        view->resize(900, 640);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Motion is advanced and the view is settled before the grab, so the picture shows
        // finished animations.
        Stepping::advanceMotion(1);
        QVERIFY(test::settle(view.get()));

        const QImage image = view->grab().toImage();
        TARNU_COMPARE_SHOT(image,
            (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/lists-%1.png"))
                .arg(QString::fromLatin1(QTest::currentDataTag())));
        // The page stands on the canvas.
        QCOMPARE(image.pixelColor(4, image.height() - 4).rgb(), Kit::color(&ColorScheme::canvas).rgb());
        hub.reset();
    }
};

QTEST_MAIN(ListShotsTest)
#include "tst_listshots.moc"
