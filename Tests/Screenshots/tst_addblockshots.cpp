// Pictures of the add-block sheet over its scrim — each kind empty and filled, and a checklist of
// twenty rows in a small window — in English and Arabic, light and dark, written to the build tree
// ("screenshots/addblock-<scene>-<locale>-<theme>.png"), with probes of the footer; and the host's
// menu of kinds under its button.
#include "Support/AddBlockSheetProbe.h"
#include "Support/SteppedClock.h"
#include "Tarnu/AddBlock/AddBlockMenu.h"
#include "Tarnu/AddBlock/AddBlockSheet.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shell/ModalHost.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/SharedObjects.h"
#include "Support/ShowActive.h"

#include "Support/Paths.h"
#include "Support/Shots.h"
#include "Support/Waits.h"
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QtTest>

using namespace tarnu;

namespace {

// The main window's content under the host: the canvas colour.
class Canvas final : public QWidget {
protected:
    // Reads the theme's canvas colour at each paint, so a scheme switched by setDark before the
    // window is shown or grabbed appears behind the sheet and its scrim.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::shared()->colors().block(&ColorScheme::canvas));
    }
};

// Types sample text into the open sheet according to its kind, in Arabic or English. The checklist
// branch writes rows 0 and 1, and the poll branch writes rows 0 to 2, so the sheet must already
// hold the row fields each branch reads.
void fill(AddBlockSheet *sheet, bool arabic)
{
    // Picks one of the two UTF-8 literals per field, so each case keeps its English and Arabic
    // text side by side.
    const auto t = [arabic](const char *en, const char *ar) {
        return arabic ? QString::fromUtf8(ar) : QString::fromUtf8(en);
    };
    switch (sheet->kind()) {
    case NewBlockKind::poll:
        AddBlockSheetProbe::titleField(sheet)->setText(
            t("Where should the offsite be?", "أين نعقد اللقاء الخارجي؟"));
        AddBlockSheetProbe::rowFields(sheet).at(0)->setText(t("By the sea", "على البحر"));
        AddBlockSheetProbe::rowFields(sheet).at(1)->setText(t("In the mountains", "في الجبال"));
        // Row 2 is written only after addRow, so the poll picture shows three options, with a
        // third field the sheet did not start with.
        sheet->addRow();
        AddBlockSheetProbe::rowFields(sheet).at(2)->setText(t("At the office, 3 days", "في المكتب، 3 أيام"));
        break;
    case NewBlockKind::checklist:
        AddBlockSheetProbe::titleField(sheet)->setText(t("Launch prep", "التحضير للإطلاق"));
        AddBlockSheetProbe::rowFields(sheet).at(0)->setText(
            t("Write the release notes", "كتابة ملاحظات الإصدار"));
        AddBlockSheetProbe::rowFields(sheet).at(1)->setText(t("Tell the support team", "إبلاغ فريق الدعم"));
        break;
    case NewBlockKind::highlight:
        AddBlockSheetProbe::titleField(sheet)->setText(
            t("We ship offline drafts first", "نطلق المسودات دون اتصال أولًا"));
        AddBlockSheetProbe::detailField(sheet)->setText(
            t("It is what field teams ask for most, and sync can follow in the next release.",
                "هذا أكثر ما تطلبه فرق الميدان، والمزامنة تأتي في الإصدار التالي."));
        break;
    case NewBlockKind::link:
        // Writes the address before the title, so the picture shows both fields holding text.
        AddBlockSheetProbe::detailField(sheet)->setText(QStringLiteral("example.com/offline-notes"));
        AddBlockSheetProbe::titleField(sheet)->setText(
            t("Offline research notes", "ملاحظات بحث العمل دون اتصال"));
        break;
    }
}

} // namespace

// Registers the enum with the meta-type system, which QTest::addColumn<NewBlockKind> and QFETCH
// need in order to carry it in a data row.
Q_DECLARE_METATYPE(tarnu::NewBlockKind)

class AddBlockShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any row. It parks the pointer so no control is drawn hovered, keeps
    // settings out of the user's store, and loads the fonts the pictures use. It also sets motion
    // to stepping, which sheet() then moves on by hand.
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
        // A steady caret: the sheet's first field holds the keyboard in every picture, and a
        // blinking caret would be caught on or off depending on how long the grab waits.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }

    void sheet_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<NewBlockKind>("kind");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        // "decision" maps to the highlight kind. Each "-filled" name shares its kind with the
        // plain one, and "checklist-twenty" is matched by name in sheet() for its smaller window
        // and twenty rows.
        const QList<std::pair<const char *, NewBlockKind>> scenes {{"poll", NewBlockKind::poll},
            {"poll-filled", NewBlockKind::poll}, {"checklist", NewBlockKind::checklist},
            {"checklist-filled", NewBlockKind::checklist}, {"decision", NewBlockKind::highlight},
            {"decision-filled", NewBlockKind::highlight}, {"link", NewBlockKind::link},
            {"link-filled", NewBlockKind::link}, {"checklist-twenty", NewBlockKind::checklist}};
        for (const auto &[scene, kind] : scenes) {
            for (const char *locale : {"en", "ar"}) {
                for (bool dark : {false, true}) {
                    // For the scene "poll-filled", the locale "ar" and dark set to true, the row
                    // is named "poll-filled-ar-dark". Nine scenes, two locales and two themes give
                    // 36 rows.
                    const QByteArray name = QByteArray(scene) + "-" + locale + (dark ? "-dark" : "-light");
                    QTest::newRow(name.constData())
                        << QString::fromLatin1(scene) << kind << QString::fromLatin1(locale) << dark;
                }
            }
        }
    }

    // Builds a fresh world for each row: fake backend, router, canvas window and modal host. It
    // opens the sheet through the router, fills it as the scene asks, grabs the window and checks
    // the footer. The language and the scheme are set before any widget exists, so everything is
    // built with the row's direction and colours.
    void sheet()
    {
        TestObjects own;
        QFETCH(QString, scene);
        QFETCH(NewBlockKind, kind);
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        const bool arabic = locale == u"ar";
        test::setArabic(arabic);
        Theme::shared()->setDark(dark);
        FakeBackend::Installed fake;
        Router router;
        Canvas window;
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The twenty-row checklist gets a 640×420 window, smaller than the 760×560 of the other
        // scenes, so its rows overflow the space the sheet has.
        const bool small = scene == u"checklist-twenty";
        window.resize(small ? QSize(640, 420) : QSize(760, 560));
        Objects objects = sharedObjects(own, fake.backend());
        objects.router = router;
        // The host is parented to the window and is destroyed with it when the row ends.
        auto *host = new ModalHost(&window, objects);
        QVERIFY(test::showActive(window));
        // The sheet comes from the router's modal. host->sheet() is read after setModal, and the
        // qobject_cast fails the row if no AddBlockSheet was built.
        router.setModal(Modal::addBlock(kind, QStringLiteral("idea-1")));
        auto *sheet = qobject_cast<AddBlockSheet *>(host->sheet());
        QVERIFY(sheet);
        if (scene.endsWith(u"-filled"))
            fill(sheet, arabic);
        if (small) {
            AddBlockSheetProbe::titleField(sheet)->setText(
                arabic ? QStringLiteral("قائمة الرحلة") : QStringLiteral("Trip list"));
            // Adds rows until the sheet holds 20, whatever count it starts with. Only the last row
            // gets text, so the picture shows the bottom of the list.
            while (AddBlockSheetProbe::rowFields(sheet).size() < 20)
                sheet->addRow();
            AddBlockSheetProbe::rowFields(sheet).last()->setText(
                arabic ? QStringLiteral("حجز الحافلة") : QStringLiteral("Book the coach"));
        }
        // Under stepping, motion moves only when told. One frame is advanced, then the test waits
        // for the window to settle before grabbing it.
        Stepping::advanceMotionFrames(1);
        QVERIFY(test::settle(&window));
        const QImage image = window.grab().toImage();
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        const QString file
            = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/addblock-%1-%2-%3.png"))
                  .arg(scene, locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TARNU_COMPARE_SHOT(image, file);
        // The footer's Add button lies inside the window, however many rows there are.
        const QRect add(AddBlockSheetProbe::addButton(sheet)->mapTo(&window, QPoint(0, 0)),
            AddBlockSheetProbe::addButton(sheet)->size());
        QVERIFY(window.rect().contains(add));
        // The Add button is expected enabled for "-filled" scenes and for "checklist-twenty",
        // which has a title and one row typed. For example "link" expects false and "link-filled"
        // expects true.
        QCOMPARE(AddBlockSheetProbe::addButton(sheet)->isEnabled(), scene.endsWith(u"-filled") || small);
        // Restores English and the light scheme for the next row. A failed QVERIFY above returns
        // before these lines run.
        test::setArabic(false);
        Theme::shared()->setDark(false);
    }

    void menu_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        for (const char *locale : {"en", "ar"}) {
            for (bool dark : {false, true}) {
                // The rows are named "en-light", "en-dark", "ar-light" and "ar-dark".
                const QByteArray name = QByteArray(locale) + (dark ? "-dark" : "-light");
                QTest::newRow(name.constData()) << QString::fromLatin1(locale) << dark;
            }
        }
    }

    // The host's menu, opened from the button, with all four kinds.
    void menu()
    {
        TestObjects own;
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        const bool arabic = locale == u"ar";
        test::setArabic(arabic);
        Theme::shared()->setDark(dark);
        Router router;
        Canvas window;
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(420, 300);
        // The shared objects here are built without a fake backend, unlike in sheet().
        Objects objects = sharedObjects(own);
        objects.router = router;
        // The menu is built for a viewer whose role is "host", with the same idea id the sheet
        // test uses.
        auto *button = new AddBlockMenu(JSON::object({{"currentUserRole", JSON(QStringLiteral("host"))}}),
            QStringLiteral("idea-1"), objects, &window);
        button->adjustSize();
        // The button sits 40 px in from the leading corner. In Arabic it goes at x = 40; in
        // English at 420 − 40 − width, after adjustSize has fixed its width.
        button->move(arabic ? 40 : window.width() - 40 - button->width(), 40);
        QVERIFY(test::showActive(window));
        button->click();
        // The menu opens through the shared MenuController, so the test polls it until it reports
        // shown.
        QTRY_VERIFY(MenuController::shared()->shown());
        QVERIFY(test::settle(&window));
        // The menu is a window of its own: the screen holds both.
        const QImage image = window.screen()->grabWindow(0, 0, 0, window.width(), window.height()).toImage();
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        const QString file
            = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/addblock-menu-%1-%2.png"))
                  .arg(locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TARNU_COMPARE_SHOT(image, file);
        // Closes the menu without animation and moves motion on, so no menu from this row stays
        // open into the next one. The language and the scheme are then reset.
        MenuController::shared()->close(Animate::No);
        Stepping::advanceMotion(1);
        test::setArabic(false);
        Theme::shared()->setDark(false);
    }
};

QTEST_MAIN(AddBlockShotsTest)
#include "tst_addblockshots.moc"
