// Pictures of an idea's block column, in English and Arabic, light and dark, written to the build
// tree for review ("screenshots/blocks-<locale>-<theme>.png"): one card of every block type, a
// comment with answers and its reply field open, a final decision, and the comment composer with
// text. Pixel probes check what must hold in each.
#include <QtTest>

#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QStyleHints>
#include <QVBoxLayout>

#include "Kit/KitFixture.h"
#include "Support/BlockCardProbe.h"
#include "Support/Looks.h"
#include "Support/Paths.h"
#include "Support/SessionRig.h"
#include "Support/Shots.h"
#include "Support/TestObjects.h"
#include "Support/Waits.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/CommentComposer.h"

using namespace tarnu;

namespace {

JSON block(
    const QString &id, const QString &type, const QString &author, double minutesAgo, const JSON &content)
{
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    return JSON::object(
        {{u"_id"_qs, id}, {u"type"_qs, type}, {u"authorId"_qs, u"u_"_qs + id}, {u"authorName"_qs, author},
            {u"_creationTime"_qs, now - minutesAgo * 60000}, {u"content"_qs, content}});
}

JSON parsed(const QString &text)
{
    return *JSON::parse(text.toUtf8());
}

// The demo column in one language.
QList<JSON> column(bool arabic)
{
    if (arabic) {
        return {
            block(u"c1"_qs, u"comment"_qs, u"سامي"_qs, 5,
                parsed(
                    uR"({"category":"question","text":"هل نطلق النسخة يوم الاثنين؟","agrees":["u1","u2","u3"],"answers":[{"_id":"a1","authorName":"منى","text":"نعم، إذا انتهت الاختبارات."},{"_id":"a2","authorName":"Ali","text":"Only after the review."}]})"_qs)),
            block(u"c2"_qs, u"comment"_qs, u"ليلى"_qs, 90,
                parsed(
                    uR"({"category":"concern","text":"الجدول ضيق جدًا، ونحتاج يومين إضافيين على الأقل لمراجعة الترجمة العربية والتأكد من اتجاه النصوص في كل الشاشات قبل الإطلاق.","agrees":[]})"_qs)),
            block(u"c3"_qs, u"comment"_qs, u"Omar"_qs, 200,
                parsed(uR"({"category":"support","text":"Looks good to me","agrees":["u9"]})"_qs)),
            block(u"p1"_qs, u"poll"_qs, u"سامي"_qs, 300,
                parsed(
                    uR"({"question":"أي يوم؟","options":[{"id":1,"text":"الاثنين"}],"status":"open"})"_qs)),
            block(u"d1"_qs, u"highlight"_qs, u"منى"_qs, 1440,
                parsed(uR"({"text":"نطلق يوم الخميس","status":"final"})"_qs)),
            block(u"k1"_qs, u"checklist"_qs, u"ليلى"_qs, 2000,
                parsed(uR"({"title":"قبل الإطلاق","items":[]})"_qs)),
            block(u"pc"_qs, u"pros-cons"_qs, u"Omar"_qs, 3000, parsed(uR"({"pros":[],"cons":[]})"_qs)),
            block(u"l1"_qs, u"link"_qs, u"سامي"_qs, 4000,
                parsed(u"{\"url\":\"https://example.org\",\"title\":\"المواصفات\"}"_qs)),
            block(u"f1"_qs, u"file"_qs, u"منى"_qs, 5000, parsed(uR"({"fileName":"خطة-الإطلاق.pdf"})"_qs)),
            block(u"t1"_qs, u"timer"_qs, u"ليلى"_qs, 6000, parsed(uR"({"status":"running"})"_qs)),
            block(u"x1"_qs, u"sketch"_qs, u"Omar"_qs, 7000, parsed(uR"({})"_qs)),
        };
    }
    return {
        block(u"c1"_qs, u"comment"_qs, u"Sami"_qs, 5,
            parsed(
                uR"({"category":"question","text":"Shall we ship on Monday?","agrees":["u1","u2","u3"],"answers":[{"_id":"a1","authorName":"Mona","text":"Yes, once the tests pass."},{"_id":"a2","authorName":"ليلى","text":"بعد المراجعة فقط."},{"_id":"a3","authorName":"Omar","text":"Notes: example.org?page=release-checklist-for-the-monday-launch-with-every-step-listed-in-order"}]})"_qs)),
        block(u"c2"_qs, u"comment"_qs, u"Layla"_qs, 90,
            parsed(
                uR"({"category":"concern","text":"The schedule is very tight, and we need at least two more days to review the Arabic copy and check the text direction on every screen before launch.","agrees":[]})"_qs)),
        block(u"c3"_qs, u"comment"_qs, u"عمر"_qs, 200,
            parsed(uR"({"category":"support","text":"يبدو جيدًا","agrees":["u9"]})"_qs)),
        block(u"p1"_qs, u"poll"_qs, u"Sami"_qs, 300,
            parsed(uR"({"question":"Which day?","options":[{"id":1,"text":"Monday"}],"status":"open"})"_qs)),
        block(u"d1"_qs, u"highlight"_qs, u"Mona"_qs, 1440,
            parsed(uR"({"text":"Ship on Thursday","status":"final"})"_qs)),
        block(u"k1"_qs, u"checklist"_qs, u"Layla"_qs, 2000,
            parsed(uR"({"title":"Before launch","items":[]})"_qs)),
        block(u"pc"_qs, u"pros-cons"_qs, u"Omar"_qs, 3000, parsed(uR"({"pros":[],"cons":[]})"_qs)),
        block(u"l1"_qs, u"link"_qs, u"Sami"_qs, 4000,
            parsed(u"{\"url\":\"https://example.org\",\"title\":\"Spec\"}"_qs)),
        block(u"f1"_qs, u"file"_qs, u"Mona"_qs, 5000, parsed(uR"({"fileName":"launch-plan.pdf"})"_qs)),
        block(u"t1"_qs, u"timer"_qs, u"Layla"_qs, 6000, parsed(uR"({"status":"running"})"_qs)),
        block(u"x1"_qs, u"sketch"_qs, u"Omar"_qs, 7000, parsed(uR"({})"_qs)),
    };
}

// The canvas behind the column.

} // namespace

class BlockShotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SessionRig> m_rig;

private Q_SLOTS:
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        // A steady caret: the picture is taken while the composer holds the keyboard, and a blinking
        // caret would be caught on or off depending on how long the grab waits.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        m_rig = std::make_unique<test::SessionRig>();
        m_rig->signIn();
        m_rig->pushMe(*JSON::parse(R"({"_id":"u1","name":"Ada"})"));
    }

    void cleanupTestCase() { m_rig.reset(); }

    void column_data() { test::addLooks(); }

    void column()
    {
        TestObjects own;
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        const bool arabic = test::applyLook(locale, dark);
        const Objects objects
            = own.objects({m_rig->session.get(), nullptr, Prefs::shared(), nullptr, Toasts::shared()});

        test::Canvas canvas;
        canvas.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto *layout = new QVBoxLayout(&canvas);
        layout->setContentsMargins(36, 28, 36, 28);
        layout->setSpacing(12);
        QList<BlockCard *> cards;
        for (const JSON &record : ::column(arabic)) {
            auto *card = new BlockCard(record, {.canEdit = false, .canComment = true}, objects, &canvas);
            layout->addWidget(card);
            cards << card;
        }
        auto *composer = new CommentComposer(u"idea1"_qs, objects, &canvas);
        layout->addSpacing(16);
        layout->addWidget(composer);
        layout->addStretch(1);
        canvas.resize(680, 1900);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));

        // The first comment with its reply field open and a reply on its way; the composer holding text.
        auto *comment = qobject_cast<CommentBody *>(cards[0]->body());
        QVERIFY(comment);
        comment->toggleReplying();
        comment->replyField()->setText(arabic ? u"أوافق، بشرط"_qs : u"Agreed, as long as"_qs);
        composer->setText(arabic ? u"ما رأيكم في تأجيل الإطلاق؟"_qs : u"What about moving the launch?"_qs);
        QVERIFY(test::settle(&canvas)); // fades, avatars and the first paint
        // The composer holds the keyboard: its accent border and focus ring show.
        canvas.activateWindow();
        composer->editor()->setFocus();
        QTRY_VERIFY(composer->focused());
        canvas.resize(680, layout->sizeHint().height());
        // Focus arrives when the window server activates the window, and its ring then fades in.
        QVERIFY(test::settle(&canvas));
        const QImage image = canvas.grab().toImage();
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        const QString file = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/blocks-%1-%2.png"))
                                 .arg(locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TARNU_COMPARE_SHOT(image, file);

        const Colors &c = Theme::shared()->colors();
        const qreal dpr = image.devicePixelRatio();
        const auto at = [&](QPoint p) { return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr)).rgb(); };
        // A plain card is raised; the final decision sits on outcomeSoft.
        const auto inside = [&](QWidget *w) { return w->mapTo(&canvas, QPoint(w->width() / 2, 4)); };
        QCOMPARE(at(inside(cards[2])), c.block(&ColorScheme::raised).rgb());
        QCOMPARE(at(inside(cards[4])), c.block(&ColorScheme::outcomeSoft).rgb());
        // The accent dot is on the leading side: 16 points in from the card's leading edge.
        BlockCard *question = cards[0];
        const QPoint origin = question->mapTo(&canvas, QPoint(0, 0));
        const int dotX = arabic ? origin.x() + question->width() - 16 - 4 : origin.x() + 16 + 3;
        const QWidget *label = BlockCardProbe::kindLabel(question);
        const int dotY = label->mapTo(&canvas, QPoint(0, label->height() / 2)).y();
        QCOMPARE(at(QPoint(dotX, dotY)), c.block(&ColorScheme::blockQuestion).rgb());

        test::setArabic(false);
        Theme::shared()->setDark(false);
    }
};

QTEST_MAIN(BlockShotsTest)
#include "tst_blockshots.moc"
