// Pictures of the command palette with a query, its spaces, search results and actions, in
// English and Arabic, light and dark, over the window's canvas. Written to
// <build>/screenshots/commandpalette-<language>-<theme>.png for review.
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/Paths.h"
#include "Support/SharedObjects.h"
#include "Support/Shots.h"
#include "Support/SteppedClock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Palette/CommandPalette.h"
#include "Tarnu/Palette/PaletteList.h"
#include "Tarnu/Palette/PaletteSearch.h"
#include "Tarnu/Shell/ModalHost.h"

using namespace tarnu;
using namespace std::chrono_literals;

namespace {

// The main window's content as far as the palette cares: the canvas.
class Canvas final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole widget with the theme's canvas colour, which is all the palette needs behind
    // it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
    }
};

// Builds a space card for the hub overview; "pinnedAt" is 1.0 for a pinned card and a null value
// otherwise, and the activity times given below fall from 900 to 500.
JSON card(const char *id, const QString &topic, double time, bool pinned = false)
{
    return JSON::object({{"_id", id}, {"topic", topic}, {"latestActivityAt", time},
        {"pinnedAt", pinned ? JSON(1.0) : JSON()}});
}

} // namespace

class PaletteShotsTest : public QObject {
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

    void palette_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("typed"); // a query with results, or the list of an empty query
        QTest::newRow("en-light") << "en" << false << true;
        QTest::newRow("en-dark") << "en" << true << true;
        QTest::newRow("ar-light") << "ar" << false << true;
        QTest::newRow("ar-dark") << "ar" << true << true;
        QTest::newRow("en-light-actions") << "en" << false << false;
        QTest::newRow("ar-dark-actions") << "ar" << true << false;
    }

    void palette()
    {
        TestObjects own;
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        QFETCH(bool, typed);
        const bool arabic = locale == u"ar";
        test::setArabic(arabic);
        Theme::shared()->setDark(dark);

        FakeBackend::Installed fake;
        Hub hub {fake.backend()};
        hub.setConnectedCheck([] { return true; });
        hub.start();
        // Five cards, the first one pinned, give the palette its list of spaces before it is
        // created.
        fake->push(QStringLiteral("hub:overview"),
            JSON::object({{"cards",
                JSON(QList<JSON> {card("sp_launch", QStringLiteral("خطة الإطلاق الصيفي"), 900, true),
                    card("sp_plan", QStringLiteral("Launch plan"), 800),
                    card("sp_budget", QStringLiteral("خطة الميزانية 2026"), 700),
                    card("sp_design", QStringLiteral("Design system refresh"), 600),
                    card("sp_market", QStringLiteral("Marketing plans"), 500)})}}));
        // Clearing the current place and opening the palette modal on the shared router sets up
        // the state the palette is shown in.
        Router::shared()->setCurrent(std::nullopt);
        Router::shared()->setModal(Modal::palette());

        Canvas host;
        host.resize(900, 640);
        auto clock = std::make_shared<SteppedClock>();
        Objects objects = sharedObjects(own, fake.backend());
        objects.hub = hub;
        // The palette's search gets the test's stepped clock, so time passes for it only when the
        // test advances it.
        auto *palette = new CommandPalette(objects, &host);
        palette->search()->setClock(clock);
        palette->resize(palette->sizeHint());
        // The palette is centred across the host and placed at the modal host's palette top; with
        // a host 900 wide and a palette W wide its left edge is at (900 − W) / 2.
        palette->move((host.width() - palette->width()) / 2, ModalHost::kPaletteTop);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        if (typed)
            palette->setQuery(arabic ? QStringLiteral("خطة") : QStringLiteral("plan"));
        // The clock is advanced before the answer is pushed; this runs for both kinds of row,
        // typed or not.
        clock->advance(140ms);
        const QByteArray answer = arabic ? QByteArray(R"({"results":[
            {"kind":"space","spaceId":"sp_launch","spaceTopic":"خطة الإطلاق الصيفي","snippet":"خطة الإطلاق الصيفي"},
            {"kind":"idea","spaceId":"sp_launch","ideaId":"i1","spaceTopic":"خطة الإطلاق الصيفي","ideaTitle":"خطة الحملة","snippet":"خطة الحملة البريدية"},
            {"kind":"comment","spaceId":"sp_launch","ideaId":"i2","blockId":"b1","spaceTopic":"خطة الإطلاق الصيفي","ideaTitle":"قائمة مهام الإطلاق","snippet":"نحتاج خطة بديلة للطقس"}]})")
                                         : QByteArray(R"({"results":[
            {"kind":"idea","spaceId":"sp_plan","ideaId":"i1","spaceTopic":"Launch plan","ideaTitle":"Pricing plan","snippet":"Pricing plan for teams"},
            {"kind":"comment","spaceId":"sp_plan","ideaId":"i2","blockId":"b1","spaceTopic":"Launch plan","ideaTitle":"Offline mode","snippet":"We should plan offline mode before the summer launch."},
            {"kind":"idea","spaceId":"sp_market","ideaId":"i3","spaceTopic":"Marketing plans","ideaTitle":"Podcast","snippet":"Plan a podcast series"}]})");
        fake->push(QStringLiteral("search:query"), *JSON::parse(answer));
        Stepping::advanceMotion(1);

        // At least four entries must be listed; the first entry's id prefix tells the two rows
        // apart: "s." when a query was typed, "a." for the list shown on an empty query.
        const QList<PaletteEntry> shown = palette->list()->entries();
        QVERIFY(shown.size() >= 4);
        QCOMPARE(shown.first().id.left(2), typed ? QStringLiteral("s.") : QStringLiteral("a."));

        const QImage image = host.grab().toImage();
        QVERIFY(!image.isNull());
        TARNU_COMPARE_SHOT(image,
            (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/commandpalette-%1.png"))
                .arg(QString::fromLatin1(QTest::currentDataTag())));

        // The card is the raised colour, and the magnifying glass sits on the reading side.
        const QRect card = palette->cardRect().translated(palette->pos());
        // The probe sits at the card's centre column, 40 pixels above its bottom edge, and must
        // read the theme's raised colour.
        QCOMPARE(image.pixelColor(card.center().x(), card.bottom() - 40).rgb(),
            Kit::color(&ColorScheme::raised).rgb());
        const QWidget *field = palette->queryField();
        const QPoint fieldAt = field->mapTo(&host, QPoint(0, 0));
        // In Arabic the field must end more than 30 pixels before the card's right edge, and in
        // English begin more than 30 pixels after its left edge, leaving room for the magnifying
        // glass on the reading side.
        if (arabic)
            QVERIFY(fieldAt.x() + field->width() < card.right() - 30);
        else
            QVERIFY(fieldAt.x() > card.left() + 30);

        // Closing the modal on the shared router keeps the next row from starting with the palette
        // already open.
        Router::shared()->setModal(std::nullopt);
    }
};

QTEST_MAIN(PaletteShotsTest)
#include "tst_paletteshots.moc"
