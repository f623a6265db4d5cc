// Pictures of the idea list and the space's top bar in English and Arabic, light and dark,
// written to the build tree ("screenshots/idealist-<scene>-<locale>-<theme>.png"): a row lifted
// mid-drag with the others stepping aside, the filter field and the open new-idea row; a locked
// space with people and a filter typed; and the more menu open. Pixel probes check the lifted
// row's raised fill and that the list keeps to the leading side.
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/NewIdeaRow.h"
#include "Tarnu/Space/SpaceActions.h"
#include "Tarnu/Space/SpaceView.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/Looks.h"

#include "Support/Paths.h"
#include "Support/Shots.h"
#include "Support/Waits.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest>

using namespace tarnu;

namespace {

JSON parse(const QString &text)
{
    return JSON::parse(text.toUtf8()).value();
}

JSON room(bool arabic, bool locked)
{
    const QString topic
        = arabic ? QStringLiteral("خطة الإطلاق الصيفي") : QStringLiteral("Summer launch plan");
    return parse(QStringLiteral(R"({"_id":"s1","topic":"%1","currentUserRole":"host","isLocked":%2,
        "participants":[{"name":"Ada Byron"},{"name":"Lin Wei"},{"name":"Sara Haddad"}]})")
                     .arg(topic, locked ? QStringLiteral("true") : QStringLiteral("false")));
}

JSON ideas(bool arabic)
{
    return parse(arabic ? QStringLiteral(R"([
        {"_id":"i1","title":"حملة البريد الإلكتروني","status":"decided"},
        {"_id":"i2","title":"صفحة هبوط جديدة","status":"exploring"},
        {"_id":"i3","title":"Partner webinar series"},
        {"_id":"i4","title":"شراكات مع المؤثرين","status":"parked"},
        {"_id":"i5","title":""},
        {"_id":"i6","title":"عرض خاص للمشتركين الأوائل"},
        {"_id":"i7","title":"إعلانات البحث"},
        {"_id":"i8","title":"مقاطع قصيرة"}])")
                        : QStringLiteral(R"([
        {"_id":"i1","title":"Email campaign","status":"decided"},
        {"_id":"i2","title":"New landing page","status":"exploring"},
        {"_id":"i3","title":"سلسلة ندوات للشركاء"},
        {"_id":"i4","title":"Influencer partnerships","status":"parked"},
        {"_id":"i5","title":""},
        {"_id":"i6","title":"An early-bird offer for newsletter subscribers"},
        {"_id":"i7","title":"Search ads"},
        {"_id":"i8","title":"Short videos"}])"));
}

void mouse(QWidget *w, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class IdeaListShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    void shots_data() { test::addScenesInLooks({"drag", "locked", "menu", "long"}); }

    void shots()
    {
        TestObjects own;
        QFETCH(QString, scene);
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        const bool arabic = test::applyLook(locale, dark);
        FakeBackend::Installed fake;
        Router router;
        SpaceCommands spaceCommands;
        router.setPane(Pane::ideas);
        SpaceView view(QStringLiteral("s1"),
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend(),
                .spaceCommands = &spaceCommands}));
        view.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        view.resize(1000, 520);
        view.QWidget::move(0, 0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        fake->push(QStringLiteral("spaces:getById"), room(arabic, scene == u"locked"));
        if (scene == u"long") {
            // A space of a thousand ideas at the smallest window, scrolled to its end, the
            // new-idea row open: every number reads whole, in one column.
            view.resize(860, 560);
            QList<JSON> many;
            for (int i = 1; i <= 1000; ++i)
                many << JSON::object({{u"_id"_qs, QStringLiteral("n%1").arg(i)},
                    {u"title"_qs,
                        (arabic ? QStringLiteral("فكرة رقم %1") : QStringLiteral("Idea number %1")).arg(i)}});
            fake->push(QStringLiteral("ideas:getBySpace"), JSON::array(many));
            SpaceViewProbe::setSelected(&view, QStringLiteral("n991"));
            spaceCommands.send(SpaceCommand::newIdea);
        } else {
            fake->push(QStringLiteral("ideas:getBySpace"), ideas(arabic));
        }
        IdeaList *list = SpaceViewProbe::ideaList(&view);
        IdeaRow *lifted = nullptr;
        if (scene == u"drag") {
            SpaceViewProbe::setSelected(&view, QStringLiteral("i2"));
            spaceCommands.send(SpaceCommand::newIdea);
            list->newIdeaRow()->field()->setText(
                arabic ? QStringLiteral("فكرة تالية") : QStringLiteral("Next idea"));
            Stepping::advanceMotionFrames(0.5);
            // i3 pressed and dragged a pitch and a half down: i4 steps up into its place.
            lifted = list->row(QStringLiteral("i3"));
            mouse(lifted, QEvent::MouseButtonPress, {40, 15}, Qt::LeftButton);
            mouse(lifted, QEvent::MouseMove, {40, 30}, Qt::LeftButton);
            mouse(lifted, QEvent::MouseMove, {40, 15 + 44}, Qt::LeftButton);
            // The lifted row's idea is selected on the next turn; let it come before the picture's
            // own selection, so the detail's fade-in runs on the stepped clock below.
            QCoreApplication::processEvents();
            SpaceViewProbe::setSelected(&view, QStringLiteral("i2"));
        } else if (scene == u"locked") {
            list->setFilter(arabic ? QStringLiteral("ال") : QStringLiteral("  a"));
        }
        Stepping::advanceMotionFrames(0.5);
        QVERIFY(test::settle(&view));
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        const QString file
            = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/idealist-%1-%2-%3.png"))
                  .arg(scene, locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QImage image;
        if (scene == u"menu") {
            SpaceViewProbe::actions(&view)->moreButton()->click();
            QTRY_VERIFY(MenuController::shared()->shown());
            QVERIFY(test::settle(&view));
            // The menu is a window of its own: the screen holds both.
            image = view.screen()->grabWindow(0, 0, 0, view.width(), view.height()).toImage();
        } else {
            image = view.grab().toImage();
        }
        TARNU_COMPARE_SHOT(image, file);

        const Colors &c = Theme::shared()->colors();
        const qreal dpr = image.devicePixelRatio();
        const auto at = [&](QPoint p) { return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr)).rgb(); };
        const QPoint listAt = list->mapTo(&view, QPoint(list->width() / 2, 0));
        QVERIFY(arabic ? listAt.x() > 600 : listAt.x() < 300);
        if (lifted) {
            QVERIFY(lifted->lifted());
            const QPoint inside = lifted->mapTo(&view, QPoint(lifted->width() / 2, 3));
            QCOMPARE(at(inside), c.block(&ColorScheme::raised).rgb());
        }
        test::setArabic(false);
        Theme::shared()->setDark(false);
    }
};

QTEST_MAIN(IdeaListShotsTest)
#include "tst_idealistshots.moc"
