// The modal host (closed and click-through, a fresh sheet per opening, Escape and the scrim,
// placement, the scrim by theme) and the search pill.
#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "Support/NewSpaceSheetProbe.h"
#include "Support/SearchPillProbe.h"
#include "Support/SharedObjects.h"
#include "Support/SteppedClock.h"
#include "Tarnu/AddBlock/AddBlockSheet.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Palette/CommandPalette.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"
#include "Tarnu/Shell/ModalHost.h"
#include "Tarnu/Shell/SearchPill.h"

#include <QTemporaryDir>

using namespace tarnu;

// Registers the modal kind with the meta-type system so QTest::addColumn and QFETCH can carry it
// in sheetPlacement's data rows.
Q_DECLARE_METATYPE(tarnu::Modal::Kind)

namespace {

// A window with a button under the host, as the main view's content lies under it.
struct Window {
    TestObjects own;
    Router router;
    // Declared after own and router, so it is destroyed first and takes below and host with it
    // while the objects the host was given still exist.
    QWidget window;
    QPushButton *below;
    ModalHost *host;
    // Counts clicks that reach the button. The tests compare it to 0, 1 and 2 to tell whether the
    // host passed a click through or took it.
    int belowClicks = 0;

    Window()
    {
        window.resize(1000, 700);
        below = new QPushButton(QStringLiteral("below"), &window);
        // The button covers the whole 1000 by 700 window, so any click the host lets through lands
        // on it.
        below->setGeometry(0, 0, 1000, 700);
        QObject::connect(below, &QPushButton::clicked, [this] { ++belowClicks; });
        Objects objects = sharedObjects(own);
        // The shared objects with this window's own router swapped in, so each test opens and
        // closes modals through w.router.
        objects.router = router;
        // Created after the button, so as the later sibling the host is stacked above it.
        host = new ModalHost(&window, objects);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Steps the motion clock by 1, which the tests use to let a sheet's fade in or out run to its
    // end.
    void settle() { Stepping::advanceMotion(1); }
};

// The reasons of the focus-in events a widget receives.
struct FocusReasons : QObject {
    QList<Qt::FocusReason> reasons;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Only focus-in is recorded; focus-out and every other event pass unseen.
        if (e->type() == QEvent::FocusIn)
            reasons << static_cast<QFocusEvent *>(e)->reason();
        // Returning false leaves the event to be delivered as usual, so watching never changes
        // focus handling.
        return false;
    }
};

} // namespace

class ModalHostTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        // Both formats are pointed at the temporary directory, so prefs written here never touch
        // the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        Fonts::registerFonts();
        Appearance::shared();
    }

    void init()
    {
        Stepping::stepMotion(true);
        // Each test starts light and in English. This matters because scrimDimsByTheme switches to
        // dark and the pill test switches locale.
        Prefs::shared()->setTheme(QStringLiteral("light"));
        Prefs::shared()->setLocale(QStringLiteral("en"));
    }

    void closedHostDrawsNothingAndLetsClicksThrough()
    {
        Window w;
        QVERIFY(!w.host->isVisible());
        QVERIFY(!w.host->sheet());
        QTest::mouseClick(&w.window, Qt::LeftButton, {}, QPoint(500, 350));
        // Clicks land on what lies below.
        QTest::mouseClick(w.below, Qt::LeftButton, {}, QPoint(500, 350));
        // One click, the one sent straight to the button; the host, hidden, took nothing.
        QCOMPARE(w.belowClicks, 1);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // With nothing open, Escape is not taken, so it goes on to the rest of the window.
        QVERIFY(!w.host->handleKey(&escape));

        // After a modal has come and gone, the same holds.
        w.router.setModal(Modal::newSpace());
        w.settle();
        w.router.setModal(std::nullopt);
        // Right after closing, while the sheet is still fading, the host already lets clicks
        // through.
        QVERIFY(w.host->testAttribute(Qt::WA_TransparentForMouseEvents));
        w.settle();
        QVERIFY(!w.host->isVisible());
        // Once settled, no leaving sheet is kept.
        QCOMPARE(w.host->leavingCount(), 0);
        QTest::mouseClick(w.below, Qt::LeftButton, {}, QPoint(500, 350));
        QCOMPARE(w.belowClicks, 2);
    }

    void escapeClosesOnlyAnOpenModal()
    {
        Window w;
        w.router.setModal(Modal::palette());
        w.settle();
        QVERIFY(w.host->isVisible());
        QKeyEvent other(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // An open modal takes only Escape; other keys return false and go on.
        QVERIFY(!w.host->handleKey(&other));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(w.host->handleKey(&escape));
        QCOMPARE(w.router.modal(), std::nullopt);
        // The modal is already closed, so a second Escape is not taken.
        QVERIFY(!w.host->handleKey(&escape));

        // Through the window's key handling as well.
        w.router.setModal(Modal::newSpace());
        w.settle();
        QTest::keyClick(&w.window, Qt::Key_Escape);
        QCOMPARE(w.router.modal(), std::nullopt);
    }

    void eachOpeningBuildsAFreshSheet()
    {
        Window w;
        w.router.setModal(Modal::newSpace());
        // The sheet exists as soon as the modal is set, before any motion is stepped.
        QPointer<QWidget> first = w.host->sheet();
        QVERIFY(first);
        // Setting the open modal again keeps the sheet and what was typed into it.
        w.router.setModal(Modal::newSpace());
        QCOMPARE(w.host->sheet(), first.data());
        w.settle();

        w.router.setModal(std::nullopt);
        w.settle();
        // Runs pending deleteLater calls now, so a sheet deleted after its fade makes the QPointer
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        w.router.setModal(Modal::newSpace());
        QVERIFY(w.host->sheet());
        QPointer<QWidget> second = w.host->sheet();

        // Switching case replaces the sheet; the old one leaves and is gone once it has faded.
        w.router.setModal(Modal::palette());
        QVERIFY(w.host->sheet() != second.data());
        // The old sheet is counted as leaving while it fades, and is transparent so the new sheet
        // gets the clicks.
        QCOMPARE(w.host->leavingCount(), 1);
        QVERIFY(second && second->testAttribute(Qt::WA_TransparentForMouseEvents));
        w.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);
        QCOMPARE(w.host->leavingCount(), 0);

        // The add-block sheet is made for the modal's kind and idea.
        w.router.setModal(Modal::addBlock(NewBlockKind::checklist, QStringLiteral("idea-7")));
        auto *addBlock = qobject_cast<AddBlockSheet *>(w.host->sheet());
        QVERIFY(addBlock);
        QCOMPARE(addBlock->ideaId(), QStringLiteral("idea-7"));
        QCOMPARE(addBlock->kind(), NewBlockKind::checklist);
        w.settle();
    }

    void aClickOnTheScrimClosesAndOneInsideTheSheetDoesNot()
    {
        Window w;
        w.router.setModal(Modal::palette());
        w.settle();
        QWidget *sheet = w.host->sheet();
        auto *palette = qobject_cast<CommandPalette *>(sheet);
        QVERIFY(palette);
        // On the card's footer, where no row runs.
        const QRect card = palette->cardRect();
        // Ten pixels above the card's bottom edge, inside the card.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(card.center().x(), card.bottom() - 10));
        QVERIFY(w.router.modal().has_value());
        QCOMPARE(w.belowClicks, 0);

        // Near the bottom-left corner, away from the card, so the click falls on the scrim. The
        // scrim takes it and closes the modal without passing it below.
        QTest::mouseClick(w.host, Qt::LeftButton, {}, QPoint(20, 650));
        QCOMPARE(w.router.modal(), std::nullopt);
        QCOMPARE(w.belowClicks, 0);
    }

    void sheetPlacement_data()
    {
        QTest::addColumn<Modal::Kind>("kind");
        QTest::addColumn<QSize>("hint");
        QTest::addColumn<QMargins>("shadow");
        QTest::addColumn<QRect>("expected");
        const QMargins none;
        // In 1000 wide, the palette is centred across, x = (1000 − 600) / 2 = 200, and set 78 from
        // the top instead of centred down.
        QTest::newRow("palette 78 below the top")
            << Modal::Kind::palette << QSize(600, 400) << none << QRect(200, 78, 600, 400);
        // The room below the palette's top is 700 − 78 = 622, so a 900-tall hint is cut to 622.
        QTest::newRow("palette taller than the room")
            << Modal::Kind::palette << QSize(600, 900) << none << QRect(200, 78, 600, 622);
        // Centred both ways: (1000 − 500) / 2 = 250 and (700 − 300) / 2 = 200. The add-block row
        // gives 270 and 140 the same way.
        QTest::newRow("new space centred")
            << Modal::Kind::newSpace << QSize(500, 300) << none << QRect(250, 200, 500, 300);
        QTest::newRow("add block centred")
            << Modal::Kind::addBlock << QSize(460, 420) << none << QRect(270, 140, 460, 420);
        // Taller than the area, the sheet is cut to 700 and placed at the top.
        QTest::newRow("too tall sheet fits")
            << Modal::Kind::newSpace << QSize(500, 900) << none << QRect(250, 0, 500, 700);
        // A shadow changes nothing while the sheet fits.
        QTest::newRow("shadowed sheet that fits") << Modal::Kind::newSpace << QSize(500, 300)
                                                  << QMargins(20, 40, 20, 40) << QRect(250, 200, 500, 300);
        // Cut to the room, the card takes the whole height and its shadows hang outside.
        QTest::newRow("too tall shadowed sheet") << Modal::Kind::addBlock << QSize(500, 900)
                                                 << QMargins(20, 40, 20, 40) << QRect(250, -40, 500, 780);
        // The card is cut to 700 at y 0. The rect then reaches 10 above and 50 below, giving y −10
        // and height 10 + 700 + 50 = 760. With 40 each way, the row above gives −40 and 780.
        QTest::newRow("too tall, more shadow below") << Modal::Kind::addBlock << QSize(500, 900)
                                                     << QMargins(20, 10, 20, 50) << QRect(250, -10, 500, 760);
        // No top shadow, so y stays 78. The card is cut to 622, and the 50 below brings the height
        // to 672.
        QTest::newRow("palette's shadow hangs below")
            << Modal::Kind::palette << QSize(600, 900) << QMargins(30, 0, 30, 50) << QRect(200, 78, 600, 672);
    }
    // Calls the static sheetRect directly, with no host or widgets involved.
    void sheetPlacement()
    {
        QFETCH(Modal::Kind, kind);
        QFETCH(QSize, hint);
        QFETCH(QMargins, shadow);
        QFETCH(QRect, expected);
        // The same 1000 by 700 as the Window helper.
        const QRect area(0, 0, 1000, 700);
        const QRect placed = ModalHost::sheetRect(area, hint, kind, shadow);
        QCOMPARE(placed, expected);
        // The card itself never leaves the area.
        QVERIFY(area.contains(placed.marginsRemoved(shadow)));
    }

    // In a window too small for a sheet, its card takes the window's whole height: only the
    // shadow room hangs outside.
    void aCutSheetsCardKeepsTheWholeHeight()
    {
        Window w;
        // Made smaller than the new-space card before the modal opens.
        w.window.resize(900, 300);
        w.router.setModal(Modal::newSpace());
        QTRY_VERIFY(w.host->sheet());
        auto *sheet = qobject_cast<NewSpaceSheet *>(w.host->sheet());
        QVERIFY(sheet);
        // The card rect is moved into window coordinates, which leaves its height as it is. That
        // height must be the window's 300.
        QTRY_COMPARE(NewSpaceSheetProbe::dialog(sheet)
                         ->cardRect()
                         .translated(NewSpaceSheetProbe::dialog(sheet)->mapTo(&w.window, QPoint()))
                         .height(),
            300);
    }

    void sheetsComeAtTheirWidthsAndPlaces()
    {
        Window w;
        w.router.setModal(Modal::palette());
        // kPaletteTop is the 78 seen in the placement rows.
        QCOMPARE(w.host->sheet()->y(), ModalHost::kPaletteTop);
        w.router.setModal(Modal::newSpace());
        // The new-space sheet draws its card with a dialog of its own.
        auto *dialog = w.host->sheet()->findChild<Dialog *>();
        QVERIFY(dialog);
        // Card widths of 500 and 460 match the hints used for newSpace and addBlock in
        // sheetPlacement.
        QCOMPARE(dialog->cardRect().width(), 500);
        // The whole sheet, not only its card, is centred in the 1000 by 700 window.
        QCOMPARE(w.host->sheet()->geometry().center(), QRect(0, 0, 1000, 700).center());
        w.router.setModal(Modal::addBlock(NewBlockKind::poll, QStringLiteral("i")));
        QCOMPARE(w.host->sheet()->findChild<Dialog *>()->cardRect().width(), 460);
        w.settle();
    }

    // Closing a sheet gives the keyboard back where it was, as a plain focus change: never as
    // if the user had tabbed onto the next control (which would draw its focus ring).
    void closingASheetGivesTheKeyboardBack()
    {
        Window w;
        w.window.activateWindow();
        // An active window is needed for focus changes to be delivered at all.
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.below->setFocusPolicy(Qt::StrongFocus);
        // Focus is set before the filter is installed, so this first focus-in is not among the
        // recorded reasons.
        w.below->setFocus(Qt::OtherFocusReason);
        FocusReasons focus;
        w.below->installEventFilter(&focus);
        w.router.setModal(Modal::palette());
        // Waits until the keyboard has moved into the open sheet.
        QTRY_VERIFY(w.host->sheet() && w.host->sheet()->isAncestorOf(QApplication::focusWidget()));
        w.router.setModal(std::nullopt);
        w.settle();
        // Deletes the faded sheet so that focus has settled back before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::focusWidget(), w.below);
        // The button must have received at least one focus-in, and none of them as a tab or
        // backtab.
        QVERIFY(!focus.reasons.isEmpty());
        QVERIFY(!focus.reasons.contains(Qt::TabFocusReason));
        QVERIFY(!focus.reasons.contains(Qt::BacktabFocusReason));
    }

    // Reduce motion keeps the sheet's fade but never scales it: half way in, its card already
    // reaches its final edge.
    void reduceMotionFadesSheetsWithoutScaling()
    {
        Window w;
        // Set before the modal opens, so the sheet starts its entrance under reduced motion.
        Motion::setReduceMotion(true);
        w.router.setModal(Modal::newSpace());
        Stepping::advanceMotion(0.06);
        // Reset before the checks, so a failing QVERIFY2 cannot leave reduced motion on for later
        // tests.
        Motion::setReduceMotion(false);
        auto *dialog = w.host->sheet()->findChild<Dialog *>();
        QVERIFY(dialog);
        const QRect card(dialog->mapTo(&w.window, dialog->cardRect().topLeft()), dialog->cardRect().size());
        const QImage shot = w.window.grab().toImage();
        const int y = card.center().y();
        // Two pixels inside the card's right edge at mid-height. If the card were scaled down,
        // this pixel would show the scrim and not match the one 12 pixels in.
        const QColor edge = shot.pixelColor(card.right() - 2, y);
        const QColor inner = shot.pixelColor(card.right() - 12, y);
        // A difference under 8 in each channel counts as the same colour.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8
                && std::abs(a.blue() - b.blue()) < 8;
        };
        QVERIFY2(near(edge, inner), qPrintable(edge.name() + QLatin1Char(' ') + inner.name()));
        w.settle();
    }

    void scrimDimsByTheme()
    {
        // Light dims to 0.16 and dark to 0.45.
        QCOMPARE(ModalHost::scrimOpacity(Colors {Tokens::light}), 0.16);
        QCOMPARE(ModalHost::scrimOpacity(Colors {Tokens::dark}), 0.45);

        Window w;
        w.router.setModal(Modal::newSpace());
        w.settle();
        auto probe = [&] {
            // Only the top-left 10 by 10 is rendered, with DrawChildren and no window background.
            // The pixel at (2, 2), away from the sheet, then holds the scrim's alpha alone.
            QImage image(w.host->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            w.host->render(&image, QPoint(), QRegion(QRect(0, 0, 10, 10)), QWidget::DrawChildren);
            return qAlpha(image.pixel(2, 2)) / 255.0;
        };
        // The tolerance allows for 8-bit alpha: 0.16 × 255 = 40.8 is stored as 41, which reads
        // back as 0.1608.
        QVERIFY(qAbs(probe() - 0.16) < 0.01);
        // Switching the theme while open changes the scrim at once.
        Prefs::shared()->setTheme(QStringLiteral("dark"));
        QVERIFY(qAbs(probe() - 0.45) < 0.01);
        w.router.setModal(std::nullopt);
        w.settle();
    }

    // ---- search pill ----------------------------------------------------------------------------

    void searchPillIsFixedInSizeAndOpensThePalette_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void searchPillIsFixedInSizeAndOpensThePalette()
    {
        QFETCH(QString, locale);
        Prefs::shared()->setLocale(locale);
        Router router;
        QWidget window;
        tarnuAppearance(&window);
        // The pill is sized by itself, with no layout, so its size is its own fixed size.
        auto *pill = new SearchPill(&window, router, *Prefs::shared());
        window.resize(400, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The same 210 by 28 in both locales.
        QCOMPARE(pill->size(), QSize(210, 28));
        // The hint's right edge in English is 199. QRect::right is left + width − 1, so 210 − 10 −
        // 1 means a 10-pixel inset from the trailing end.
        QCOMPARE(SearchPillProbe::keyHint(pill)->keys(), QStringLiteral("⌘K"));
        // The hint sits at the trailing end: right in English, left in Arabic.
        if (locale == u"ar")
            QVERIFY(SearchPillProbe::keyHint(pill)->geometry().left() == 10);
        else
            QCOMPARE(SearchPillProbe::keyHint(pill)->geometry().right(), 210 - 10 - 1);
        QTest::mouseClick(pill, Qt::LeftButton);
        // A click on the pill opens the palette through the router.
        QCOMPARE(router.modal(), Modal::palette());
    }

    void searchPillHoverFadesItsColours()
    {
        Router router;
        // Never shown: the probe reads the colours it would paint, without painting.
        SearchPill pill(nullptr, router, *Prefs::shared());
        const Colors &colors = Theme::shared()->colors();
        QCOMPARE(SearchPillProbe::backgroundColor(&pill), colors.block(&ColorScheme::fill));
        QCOMPARE(SearchPillProbe::foregroundColor(&pill), colors.block(&ColorScheme::inkMuted));
        // The enter event starts the hover fade.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&pill, &enter);
        // After 0.045 the hover amount is strictly between 0 and 1, so the colours are mid-fade.
        Stepping::advanceMotion(0.045);
        QVERIFY(SearchPillProbe::hoverAmount(&pill) > 0 && SearchPillProbe::hoverAmount(&pill) < 1);
        // With 0.095 in total, the fade has ended on the strong fill and ink2.
        Stepping::advanceMotion(0.05);
        QCOMPARE(SearchPillProbe::backgroundColor(&pill), colors.block(&ColorScheme::fillStrong));
        QCOMPARE(SearchPillProbe::foregroundColor(&pill), colors.block(&ColorScheme::ink2));
    }
};

// Runs each private slot in turn, with init before every test. The moc include supplies the
// meta-object for the test class defined in this .cpp.
QTEST_MAIN(ModalHostTest)
#include "tst_modalhost.moc"
