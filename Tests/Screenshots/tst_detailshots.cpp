// Pictures of the idea detail — an idea with a rich body and comments, an idea with no body, and
// the composer empty, focused and holding text — in English and Arabic, light and dark, written to
// the build tree ("screenshots/detail-<scene>-<locale>-<theme>.png"), with a probe of the canvas.
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaDetail.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/Looks.h"
#include "Support/ShowActive.h"

#include "Support/Paths.h"
#include "Support/Shots.h"
#include "Support/Waits.h"
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace tarnu;

namespace {

JSON parse(const QString &text)
{
    return JSON::parse(text.toUtf8()).value();
}

// Builds the idea's body as a rich-text document tree and returns it as one compact JSON string,
// because the body is handed over as text under "bodyJson" below. The tree holds a level-2
// heading, a paragraph whose middle run is bold and whose last run carries a link mark, a two-item
// bullet list with one paragraph per item, and a blockquote, so each kind of block and mark is
// drawn once in the picture.
QString bodyText(bool arabic)
{
    const QString heading = arabic ? QStringLiteral("لماذا الآن") : QStringLiteral("Why now");
    const QString para = arabic ? QStringLiteral("يطلب الزبائن العمل دون اتصال منذ شهور، ")
                                : QStringLiteral("Customers have asked to work offline for months, ");
    const QString bold
        = arabic ? QStringLiteral("خاصة في الميدان") : QStringLiteral("especially in the field");
    const QString item1
        = arabic ? QStringLiteral("حفظ المسودات محليا") : QStringLiteral("Keep drafts locally");
    const QString item2
        = arabic ? QStringLiteral("المزامنة عند العودة") : QStringLiteral("Sync on reconnect");
    const QString quote = arabic ? QStringLiteral("لا نريد أن نفقد أي ملاحظة")
                                 : QStringLiteral("We never want to lose a note");
    // The separator run between the bold words and the link is the same in both languages; only
    // the other runs switch script.
    const QJsonObject doc {{"type", "doc"},
        {"content",
            QJsonArray {QJsonObject {{"type", "heading"}, {"attrs", QJsonObject {{"level", 2}}},
                            {"content", QJsonArray {QJsonObject {{"type", "text"}, {"text", heading}}}}},
                QJsonObject {{"type", "paragraph"},
                    {"content",
                        QJsonArray {QJsonObject {{"type", "text"}, {"text", para}},
                            QJsonObject {{"type", "text"}, {"text", bold},
                                {"marks", QJsonArray {QJsonObject {{"type", "bold"}}}}},
                            QJsonObject {{"type", "text"}, {"text", QStringLiteral(" — ")}},
                            QJsonObject {{"type", "text"}, {"text", QStringLiteral("example.com")},
                                {"marks",
                                    QJsonArray {QJsonObject {{"type", "link"},
                                        {"attrs", QJsonObject {{"href", "https://example.com"}}}}}}}}}},
                QJsonObject {{"type", "bulletList"},
                    {"content",
                        QJsonArray {
                            QJsonObject {{"type", "listItem"},
                                {"content",
                                    QJsonArray {QJsonObject {{"type", "paragraph"},
                                        {"content",
                                            QJsonArray {QJsonObject {{"type", "text"}, {"text", item1}}}}}}}},
                            QJsonObject {{"type", "listItem"},
                                {"content",
                                    QJsonArray {QJsonObject {{"type", "paragraph"},
                                        {"content",
                                            QJsonArray {
                                                QJsonObject {{"type", "text"}, {"text", item2}}}}}}}}}}},
                QJsonObject {{"type", "blockquote"},
                    {"content",
                        QJsonArray {QJsonObject {{"type", "paragraph"},
                            {"content", QJsonArray {QJsonObject {{"type", "text"}, {"text", quote}}}}}}}}}}};
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

// The idea record has id "i1" and status "exploring"; its title and author switch with the
// language so the header is drawn in the picture's own script.
JSON idea(bool arabic)
{
    return JSON::object({{"_id", JSON(QStringLiteral("i1"))},
        {"title", JSON(arabic ? QStringLiteral("وضع عدم الاتصال") : QStringLiteral("Offline mode"))},
        {"status", JSON(QStringLiteral("exploring"))},
        {"authorName", JSON(arabic ? QStringLiteral("منى صالح") : QStringLiteral("Mona Saleh"))}});
}

// Two comment blocks share one creation time and author and differ in text and category, one
// "concern" and one "support", so both category looks appear in the thread.
JSON blocks(bool arabic)
{
    // Turns a Latin-1 id and category plus a text into one comment block record, keeping the two
    // records alike except for those three values.
    const auto comment = [](const char *id, const QString &text, const char *category) {
        return JSON::object({{"_id", JSON(QString::fromLatin1(id))},
            {"type", JSON(QStringLiteral("comment"))}, {"authorName", JSON(QStringLiteral("Omar"))},
            {"_creationTime", JSON(1.7e12)},
            {"content",
                JSON::object({{"text", JSON(text)}, {"category", JSON(QString::fromLatin1(category))}})}});
    };
    return JSON::array({comment("b1",
                            arabic ? QStringLiteral("ماذا عن حجم التخزين على الهاتف؟")
                                   : QStringLiteral("What about storage on the phone?"),
                            "concern"),
        comment("b2", arabic ? QStringLiteral("فكرة ممتازة") : QStringLiteral("Great idea, let us do it"),
            "support")});
}

} // namespace

class DetailShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any row: the pointer is parked, settings are isolated, fonts are registered
    // and motion is stepped, so every picture starts from the same environment and animations
    // advance only when the test moves them.
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    void detail_data()
    {
        // Each scene name is added to the rows together with the look columns that detail()
        // fetches as locale and dark.
        test::addScenesInLooks({"body", "nobody", "loading", "composer-focused", "composer-text"});
    }

    void detail()
    {
        TestObjects own;
        QFETCH(QString, scene);
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        // applyLook sets the language and theme for the row and reports whether the language is
        // Arabic, which then picks the text of every fixture below.
        const bool arabic = test::applyLook(locale, dark);
        FakeBackend::Installed fake;
        Router router;
        // The space record gives the current user the host role; the view gets the idea record and
        // the shared objects, with the router and the fake backend owned by this row.
        IdeaDetail view(parse(QStringLiteral(R"({"_id":"s1","currentUserRole":"host"})")), idea(arabic), 5,
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend()}));
        view.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        view.resize(760, 820);
        QVERIFY(test::showActive(view));
        // For "loading" nothing is pushed, so the picture is taken before any body or comment
        // reaches the view.
        if (scene != u"loading") {
            // "nobody" answers the bodies query with an empty array, which gives an idea with no
            // body; every other scene gets the one rich body.
            fake->push(QStringLiteral("ideas:getBodiesByIdeas"),
                scene == u"nobody" ? JSON::array()
                                   : JSON::array({JSON::object({{"bodyJson", JSON(bodyText(arabic))}})}));
            fake->push(QStringLiteral("blocks:getByIdea"), blocks(arabic));
        }
        // Both composer scenes focus the editor; only "composer-text" also fills it, so
        // "composer-focused" shows the empty focused state.
        if (scene.startsWith(u"composer")) {
            view.composer()->editor()->setFocus();
            if (scene == u"composer-text")
                view.composer()->setText(arabic ? QStringLiteral("أوافق، لنبدأ بالمسودات")
                                                : QStringLiteral("Agreed, let us start with drafts"));
        }
        // One stepped motion frame is advanced and the view is then settled, so the picture shows
        // the end state of any animation and not a frame taken midway.
        Stepping::advanceMotionFrames(1);
        QVERIFY(test::settle(&view));
        const QImage image = view.grab().toImage();
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        const QString file
            = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/detail-%1-%2-%3.png"))
                  .arg(scene, locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TARNU_COMPARE_SHOT(image, file);
        const Colors &c = Theme::shared()->colors();
        const qreal dpr = image.devicePixelRatio();
        // The probe point is 4 logical pixels in from the top-left corner, scaled into image
        // pixels by the device pixel ratio; with a ratio of 2 it reads pixel (8, 8), which must
        // match the canvas colour of the current theme.
        QCOMPARE(image.pixelColor(int(4 * dpr), int(4 * dpr)).rgb(), c.block(&ColorScheme::canvas).rgb());
        // The look is reset to English and light after the picture, so the next row does not
        // inherit this row's language or theme.
        test::setArabic(false);
        Theme::shared()->setDark(false);
    }
};

QTEST_MAIN(DetailShotsTest)
#include "tst_detailshots.moc"
