// Pictures of the space screen — the loading look, no access, an empty space and a space with
// ideas in every status — in English and Arabic, light and dark, written to the build tree for
// review ("screenshots/space-<scene>-<locale>-<theme>.png"), with pixel probes of what must hold:
// the canvas, and the idea column on the leading side (the right in Arabic).
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/SpaceView.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/Looks.h"

#include "Support/Paths.h"
#include "Support/Shots.h"
#include "Support/Waits.h"
#include <QDir>
#include <QtTest>

using namespace tarnu;

namespace {

// Unwraps the optional from JSON::parse with value(), so text that fails to parse throws
// std::bad_optional_access instead of yielding an empty value; the literals passed in here are
// fixed.
JSON parse(const QString &text)
{
    return JSON::parse(text.toUtf8()).value();
}

// The "_id" matches the "s1" the view is opened with below. The role is host. The Arabic variant
// differs only in the topic text.
JSON room(bool arabic)
{
    return parse(arabic
            ? QStringLiteral(R"({"_id":"s1","topic":"خطة الإطلاق الصيفي","currentUserRole":"host"})")
            : QStringLiteral(R"({"_id":"s1","topic":"Summer launch plan","currentUserRole":"host"})"));
}

// Six ideas: one in each of the four statuses, one with an empty title and no status, and one long
// title. Each list holds one title in the other locale's script, so mixed-direction text shows in
// every picture.
JSON ideas(bool arabic)
{
    return parse(arabic ? QStringLiteral(R"([
        {"_id":"i1","title":"حملة البريد الإلكتروني","status":"decided"},
        {"_id":"i2","title":"صفحة هبوط جديدة","status":"exploring"},
        {"_id":"i3","title":"Partner webinar series","status":"open"},
        {"_id":"i4","title":"شراكات مع المؤثرين","status":"parked"},
        {"_id":"i5","title":""},
        {"_id":"i6","title":"عرض خاص للمشتركين الأوائل في النشرة الشهرية مع خصم إضافي"}])")
                        : QStringLiteral(R"([
        {"_id":"i1","title":"Email campaign","status":"decided"},
        {"_id":"i2","title":"New landing page","status":"exploring"},
        {"_id":"i3","title":"سلسلة ندوات للشركاء","status":"open"},
        {"_id":"i4","title":"Influencer partnerships","status":"parked"},
        {"_id":"i5","title":""},
        {"_id":"i6","title":"An early-bird offer for newsletter subscribers with an extra discount on top"}])"));
}

} // namespace

class SpaceShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Motion is put into stepping before any view exists, so the later advanceMotionFrames call
    // decides how far animations have run when the picture is taken.
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    // The rows come from addScenesInLooks, which crosses the four scene names with the looks;
    // space() fetches the scene, locale and dark columns it adds.
    void space_data() { test::addScenesInLooks({"loading", "noaccess", "empty", "ideas"}); }

    void space()
    {
        TestObjects own;
        QFETCH(QString, scene);
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        // applyLook sets the shared language and theme and returns whether the row is Arabic,
        // which picks the payloads and mirrors the probes below.
        const bool arabic = test::applyLook(locale, dark);
        FakeBackend::Installed fake;
        Router router;
        router.setPane(Pane::ideas);
        SpaceView view(QStringLiteral("s1"),
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend()}));
        // The direction is set on the view itself, so the mirrored layout follows the row's
        // locale.
        view.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The probe coordinates below assume this size: x 200 or 800 and y 600 lie inside a 1000
        // by 620 view.
        view.resize(1000, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // "loading" pushes nothing, so the view stays in its waiting state. "noaccess" answers the
        // space request with an empty JSON value instead of a room.
        if (scene == u"noaccess") {
            fake->push(QStringLiteral("spaces:getById"), JSON());
        } else if (scene != u"loading") {
            fake->push(QStringLiteral("spaces:getById"), room(arabic));
            fake->push(QStringLiteral("ideas:getBySpace"), scene == u"empty" ? JSON::array() : ideas(arabic));
        }
        // Only the ideas scene selects a row, so that picture shows the selection tint that the
        // probe below checks.
        if (scene == u"ideas")
            SpaceViewProbe::setSelected(&view, QStringLiteral("i2"));
        Stepping::advanceMotionFrames(0.5);
        // settle must report success, or the row fails before any picture is written.
        QVERIFY(test::settle(&view));
        const QImage image = view.grab().toImage();
        // mkpath also returns true when the folder already exists, so every row can call it.
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        // For example, scene "empty", locale "ar" and a dark look give space-empty-ar-dark.png.
        const QString file = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/space-%1-%2-%3.png"))
                                 .arg(scene, locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TARNU_COMPARE_SHOT(image, file);

        const Colors &c = Theme::shared()->colors();
        const qreal dpr = image.devicePixelRatio();
        // Probes take logical coordinates and scale them by the device pixel ratio; at 2.0, (800,
        // 600) reads the pixel at (1600, 1200).
        const auto at = [&](int x, int y) { return image.pixelColor(int(x * dpr), int(y * dpr)).rgb(); };
        // The canvas under the detail column, far from any text.
        const int detailX = arabic ? 200 : 800;
        QCOMPARE(at(detailX, 600), c.block(&ColorScheme::canvas).rgb());
        if (scene == u"ideas") {
            // The selected row (the second) is on the leading side: selection tint there, canvas
            // at the same height on the other side.
            IdeaRow *row = SpaceViewProbe::ideaList(&view)->row(QStringLiteral("i2"));
            QVERIFY(row && row->selected());
            // The row's top-left corner in view coordinates. The probe is taken 3 px inside the
            // leading edge, at half the row's height: the left edge in English, the right edge in
            // Arabic.
            const QPoint origin = row->mapTo(&view, QPoint(0, 0));
            const int y = origin.y() + row->height() / 2;
            const int inside = arabic ? origin.x() + row->width() - 3 : origin.x() + 3;
            QVERIFY(at(inside, y) != c.block(&ColorScheme::canvas).rgb());
            // The row must start in the first 300 px in English, or past 600 px in Arabic, of the
            // 1000-wide view.
            QVERIFY(arabic ? origin.x() > 600 : origin.x() < 300);
        }
        // Language and theme are shared by every row, so they go back to English and light before
        // the next row applies its own look.
        test::setArabic(false);
        Theme::shared()->setDark(false);
    }
};

QTEST_MAIN(SpaceShotsTest)
#include "tst_spaceshots.moc"
