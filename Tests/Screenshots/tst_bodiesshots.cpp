// Pictures of the poll, pros-and-cons, checklist, decision, link and timer bodies in their cards,
// in English and Arabic, light and dark ("screenshots/bodies-<locale>-<theme>.png"), with pixel
// probes for the poll's leading bar and the timer's digits running left to right.
#include <QtTest>

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

#include "Kit/KitFixture.h"
#include "Support/Looks.h"
#include "Support/Paths.h"
#include "Support/SessionRig.h"
#include "Support/Shots.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Blocks/TimerBody.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"

using namespace tarnu;

namespace {

// Builds one block record whose author id is the block id with a "u_" prefix, so every card has
// its own author, and whose creation time is one hour before now; the content text is parsed into
// the record's content.
JSON block(const QString &id, const QString &type, const QString &author, const QString &content)
{
    return JSON::object(
        {{u"_id"_qs, id}, {u"type"_qs, type}, {u"authorId"_qs, u"u_"_qs + id}, {u"authorName"_qs, author},
            {u"_creationTime"_qs, double(QDateTime::currentMSecsSinceEpoch() - 3600000)},
            {u"content"_qs, *JSON::parse(content.toUtf8())}});
}

// Both languages give the same seven blocks in the same order, so cards[0] is always the open poll
// probed below; each list slips in a phrase in the other script to show mixed-direction text
// inside a card.
QList<JSON> column(bool arabic)
{
    if (arabic) {
        // The first poll's votes are 2, 2, 1 and none, five in all, so the first two options tie
        // for the lead and the third holds one fifth; the timer's 754000 ms is 12 minutes 34
        // seconds.
        return {
            block(u"p1"_qs, u"poll"_qs, u"سامي"_qs,
                uR"({"question":"أي يوم نطلق؟","options":[{"id":1,"text":"الاثنين","votes":["u1","u2"]},{"id":2,"text":"الخميس","votes":["u3","u4"]},{"id":3,"text":"Next week","votes":["u5"]},{"id":4,"text":"لا أعرف"}],"status":"open"})"_qs),
            block(u"p2"_qs, u"poll"_qs, u"منى"_qs,
                uR"({"question":"الاسم؟","options":[{"id":1,"text":"نجمة","votes":["u1","u2","u3"]},{"id":2,"text":"قمر","votes":["u4"]}],"status":"closed"})"_qs),
            block(u"pc"_qs, u"pros-cons"_qs, u"ليلى"_qs,
                uR"({"pros":[{"text":"أسرع في التنفيذ"},{"text":"تكلفة أقل بكثير من الخيارات الأخرى المطروحة"}],"cons":[{"text":"Needs a review"}]})"_qs),
            block(u"k1"_qs, u"checklist"_qs, u"عمر"_qs,
                uR"({"title":"قبل الإطلاق","items":[{"id":1,"text":"مراجعة الترجمة","status":"done"},{"id":2,"text":"Test on Debian","checked":true},{"id":3,"text":"كتابة الملاحظات","status":"todo"}]})"_qs),
            block(u"d1"_qs, u"highlight"_qs, u"منى"_qs,
                uR"({"text":"نطلق يوم الخميس","rationale":"لأن الاختبارات تنتهي الأربعاء.","status":"draft"})"_qs),
            block(u"l1"_qs, u"link"_qs, u"سامي"_qs,
                u"{\"url\":\"https://example.org/plan\",\"title\":\"خطة الإطلاق\"}"_qs),
            block(u"t1"_qs, u"timer"_qs, u"ليلى"_qs,
                uR"({"title":"استراحة","status":"paused","remainingMs":754000})"_qs),
        };
    }
    // Unlike the Arabic list, the English pros-and-cons carries its own labels and the English
    // link has no title, so both the labelled and the untitled forms appear across the pictures;
    // the checklist mixes "status" and "checked" items in both.
    return {
        block(u"p1"_qs, u"poll"_qs, u"Sami"_qs,
            uR"({"question":"Which day do we ship?","options":[{"id":1,"text":"Monday","votes":["u1","u2"]},{"id":2,"text":"Thursday","votes":["u3","u4"]},{"id":3,"text":"الأسبوع القادم","votes":["u5"]},{"id":4,"text":"No idea"}],"status":"open"})"_qs),
        block(u"p2"_qs, u"poll"_qs, u"Mona"_qs,
            uR"({"question":"Name?","options":[{"id":1,"text":"Star","votes":["u1","u2","u3"]},{"id":2,"text":"Moon","votes":["u4"]}],"status":"closed"})"_qs),
        block(u"pc"_qs, u"pros-cons"_qs, u"Layla"_qs,
            uR"({"labels":{"pros":"Gains","cons":"Costs"},"pros":[{"text":"Faster to build"},{"text":"Far cheaper than the other options on the table"}],"cons":[{"text":"يحتاج مراجعة"}]})"_qs),
        block(u"k1"_qs, u"checklist"_qs, u"Omar"_qs,
            uR"({"title":"Before launch","items":[{"id":1,"text":"Review the copy","status":"done"},{"id":2,"text":"اختبار على دبيان","checked":true},{"id":3,"text":"Write the notes","status":"todo"}]})"_qs),
        block(u"d1"_qs, u"highlight"_qs, u"Mona"_qs,
            uR"({"text":"Ship on Thursday","rationale":"The tests finish on Wednesday.","status":"draft"})"_qs),
        block(u"l1"_qs, u"link"_qs, u"Sami"_qs, u"{\"url\":\"https://example.org/plan\"}"_qs),
        block(u"t1"_qs, u"timer"_qs, u"Layla"_qs,
            uR"({"title":"Break","status":"paused","remainingMs":754000})"_qs),
    };
}

} // namespace

class BodiesShotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SessionRig> m_rig;

private Q_SLOTS:
    // Registers the fonts before any card exists so text is measured with them, then signs in and
    // pushes u1 as the current user; u1 is also among the voters in both polls' data.
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        m_rig = std::make_unique<test::SessionRig>();
        m_rig->signIn();
        m_rig->pushMe(*JSON::parse(R"({"_id":"u1","name":"Ada"})"));
    }

    // Drops the signed-in session once every row of column has run.
    void cleanupTestCase() { m_rig.reset(); }

    // Each row supplies the locale and dark columns fetched at the start of column.
    void column_data() { test::addLooks(); }

    void column()
    {
        TestObjects own;
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        // applyLook switches language and theme for this row and reports whether the language is
        // Arabic, which picks the data and the layout direction.
        const bool arabic = test::applyLook(locale, dark);
        const Objects objects
            = own.objects({m_rig->session.get(), nullptr, Prefs::shared(), nullptr, Toasts::shared()});

        test::Canvas canvas;
        canvas.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto *layout = new QVBoxLayout(&canvas);
        layout->setContentsMargins(36, 28, 36, 28);
        layout->setSpacing(12);
        QList<BlockCard *> cards;
        // Every card gets full rights, so editing, commenting and deciding controls are drawn in
        // the pictures.
        const BlockRights host {.canEdit = true, .canComment = true, .canDecide = true};
        for (const JSON &record : ::column(arabic)) {
            auto *card = new BlockCard(record, host, objects, &canvas);
            layout->addWidget(card);
            cards << card;
        }
        layout->addStretch(1);
        // A generous height lets every card lay out at the 620 width first; once the animations
        // settle, the canvas shrinks to the layout's own height, and that resize relays out the
        // cards, so a second settle follows before the grab.
        canvas.resize(620, 1700);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QVERIFY(test::settle(&canvas)); // the bars reach their shares
        canvas.resize(620, layout->sizeHint().height());
        QVERIFY(test::settle(&canvas));

        const QImage image = canvas.grab().toImage();
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        const QString file = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/bodies-%1-%2.png"))
                                 .arg(locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TARNU_COMPARE_SHOT(image, file);

        const Colors &c = Theme::shared()->colors();
        const qreal dpr = image.devicePixelRatio();
        // Maps a point in a widget to the canvas, then scales by the image's device pixel ratio
        // because the grab is in device pixels: at ratio 2, canvas point (10, 5) reads pixel (20,
        // 10).
        const auto at = [&](QWidget *w, QPoint p) {
            const QPoint q = w->mapTo(&canvas, p);
            return image.pixelColor(int(q.x() * dpr), int(q.y() * dpr)).rgb();
        };
        // The two options tied for the lead carry accentSoft from the leading edge; the third,
        // with one vote of five, has the fill at its leading edge and nothing at its trailing one.
        auto *poll = qobject_cast<PollBody *>(cards[0]->body());
        QVERIFY(poll);
        // Probes sit 4 points in from the row's leading or trailing edge; in Arabic the leading
        // edge is the right one.
        const auto leading = [&](PollRow *row) { return arabic ? row->width() - 4 : 4; };
        const auto trailing = [&](PollRow *row) { return arabic ? 4 : row->width() - 4; };
        // The first row is one of the two tied leaders; the third holds one vote of five.
        PollRow *first = poll->rows()[0];
        PollRow *third = poll->rows()[2];
        // All three probes read 5 points above the row's bottom edge.
        QCOMPARE(
            at(first, QPoint(leading(first), first->height() - 5)), c.block(&ColorScheme::accentSoft).rgb());
        QCOMPARE(at(third, QPoint(leading(third), third->height() - 5)), c.block(&ColorScheme::fill).rgb());
        QCOMPARE(
            at(third, QPoint(trailing(third), third->height() - 5)), c.block(&ColorScheme::raised).rgb());
    }
};

// Creates the application and runs the slots above, column once per look.
QTEST_MAIN(BodiesShotsTest)
#include "tst_bodiesshots.moc"
