// Buttons and rows: TarnuButton, IconButton with IconStyle, RowButton, QuietRow, StateView, KeyHint.
#include <QtTest>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "Support/SteppedClock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/IconStyle.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/Tooltip.h"

#include "KitFixture.h"

using namespace tarnu;

// Registers TarnuButton::Kind with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before they can carry a Kind as a data column.
Q_DECLARE_METATYPE(TarnuButton::Kind)

namespace {

// Every Host fills itself with this colour, so a grabbed pixel that still equals it means the
// widget on top drew nothing at that point.
const QColor kBehind(0x12, 0x34, 0x56);

// A plain window of a known colour to put a widget on, so pixels show what the widget adds.
struct Host : QWidget {
    Host()
    {
        // Auto-fill makes Qt paint the palette's Window role before any child draws, so each grab
        // of the host starts from kBehind.
        setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, kBehind);
        setPalette(pal);
    }
};

} // namespace

// QtTest runs each private slot as one test: initTestCase once before all of them, cleanup after
// each one, and each slot with a matching _data slot once per data row.
class ButtonsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once: settings are isolated, the language is set to non-Arabic, the fonts are
    // registered, and motion is put under stepped time, which the tests drive through
    // Stepping::advanceMotion and advanceMotionFrames.
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }
    // Some rows switch to the dark appearance, and later tests compare against Tokens::light, so
    // every test ends with the light appearance restored.
    void cleanup() { Theme::shared()->setDark(false); }

    // Expected colours are 32-bit scheme values. A background of 0 stands for a kind with no fill,
    // and quiet is the only row that uses it.
    void kindsUseTheirPaletteColours_data()
    {
        QTest::addColumn<TarnuButton::Kind>("kind");
        QTest::addColumn<quint32>("background"); // 0: none
        QTest::addColumn<quint32>("foreground");
        const ColorScheme &p = Tokens::light;
        QTest::newRow("primary") << TarnuButton::Kind::primary << p.interactiveAccent << p.onAccent;
        QTest::newRow("soft") << TarnuButton::Kind::soft << p.fill << p.ink;
        QTest::newRow("quiet") << TarnuButton::Kind::quiet << 0u << p.ink2;
        QTest::newRow("danger") << TarnuButton::Kind::danger << p.dangerSoft << p.dangerInk;
        QTest::newRow("outcome") << TarnuButton::Kind::outcome << p.outcome << p.onStrong;
    }
    void kindsUseTheirPaletteColours()
    {
        QFETCH(TarnuButton::Kind, kind);
        QFETCH(quint32, background);
        QFETCH(quint32, foreground);
        const TarnuButton::Look l = TarnuButton::look(kind);
        // Look holds pointers to ColorScheme members, and its background pointer may be null. The
        // .* operator reads the pointed-to member out of Tokens::light.
        QCOMPARE(l.background ? Tokens::light.*l.background : 0u, background);
        QCOMPARE(Tokens::light.*l.foreground, foreground);
        // Drawn: the capsule's middle edge shows the background (or the window behind a quiet one).
        Host host;
        // The button is sized to its size hint and sits alone on a Host of the same size, so the
        // grab covers the capsule and nothing else.
        auto *b = new TarnuButton(QStringLiteral("Go"), kind, TarnuButton::Size::regular, &host);
        b->resize(b->sizeHint());
        host.resize(b->sizeHint());
        const QImage img = host.grab().toImage();
        // Middle column, two pixels down: inside the capsule's straight top edge, clear of its
        // rounded ends.
        const QRgb edge = img.pixel(b->width() / 2, 2);
        QCOMPARE(edge, background ? Colors::rgb(background).rgb() : kBehind.rgb());
    }

    // A filled button brought the keyboard by Tab shows its ring plainly, in both appearances:
    // the ring stands apart from the gap around the fill that parts them. A click shows none.
    void aFocusedFilledButtonShowsItsRingPlainly_data()
    {
        QTest::addColumn<TarnuButton::Kind>("kind");
        QTest::addColumn<bool>("dark");
        QTest::newRow("primary, light") << TarnuButton::Kind::primary << false;
        QTest::newRow("primary, dark") << TarnuButton::Kind::primary << true;
        QTest::newRow("outcome, light") << TarnuButton::Kind::outcome << false;
    }

    // Each row switches the appearance first, because the ring, gap and fill colours all come from
    // the current scheme.
    void aFocusedFilledButtonShowsItsRingPlainly()
    {
        QFETCH(TarnuButton::Kind, kind);
        QFETCH(bool, dark);
        Theme::shared()->setDark(dark);
        Host host;
        auto *layout = new QHBoxLayout(&host);
        // A quiet button placed ahead of the one under test, so a single Tab from it lands on the
        // tested button.
        auto *before
            = new TarnuButton(QStringLiteral("Before"), TarnuButton::Kind::quiet, TarnuButton::Size::regular);
        auto *button = new TarnuButton(QStringLiteral("Post"), kind, TarnuButton::Size::regular);
        layout->addWidget(before);
        layout->addWidget(button);
        host.show();
        // Keyboard focus and Tab handling only work in the active window, so the test waits until
        // the host really is active.
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Grabs only the tested button and converts to ARGB32, so every picture is compared in one
        // pixel format.
        const auto picture = [&] { return button->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
        // Taken before the button has ever had focus, as the reference for the fill and for the
        // top row without a ring.
        const QImage resting = picture();

        // Clicking and then setting focus with MouseFocusReason gives the first button focus
        // without a ring. The Tab that follows moves focus with a tab reason, and only that kind
        // of focus should draw a ring.
        QTest::mouseClick(before, Qt::LeftButton);
        before->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(host.windowHandle(), Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        const QImage focused = picture();
        // Across the top edge, from the outside in: the ring, the gap, the fill.
        const int x = button->width() / 2;
        const QColor ring = focused.pixelColor(x, 0);
        const QColor fill = focused.pixelColor(x, 5);
        // Sum of the absolute red, green and blue differences, from 0 to 765. A distance above 90
        // counts as plainly apart.
        const auto distance = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue());
        };
        const QColor gap = focused.pixelColor(x, 3);
        // Focus must not change the fill itself, only what is drawn around it.
        QCOMPARE(fill, resting.pixelColor(x, 5));
        // The ring may take the fill's own colour (the focus colour is the accent, as a primary
        // button's fill is): the gap between them is what keeps the two apart.
        QVERIFY2(distance(ring, gap) > 90,
            qPrintable(QStringLiteral("ring %1 beside its gap %2").arg(ring.name(), gap.name())));
        // The gap must also stand apart from the fill, or the ring would seem to merge into the
        // button.
        QVERIFY(distance(gap, fill) > 90);

        // A click brings the keyboard without a ring.
        before->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus(Qt::MouseFocusReason); // a button of TabFocus policy takes no click focus
        // Compared with the resting picture, the top row is unchanged, so focus gained by a click
        // shows no ring.
        QCOMPARE(picture().pixelColor(x, 0), resting.pixelColor(x, 0));
    }

    // The rows cover a Latin label, an Arabic label with accented capitals and a symbol, an empty
    // label, and a regular label with a symbol. Compact is always 26 px tall and regular 32 px.
    void heightsArePinnedWhateverTheLabel_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("height");
        QTest::newRow("compact") << true << "Share"
                                 << "" << 26;
        QTest::newRow("compact, tall script and symbol") << true << "مشاركة ÉÇ"
                                                         << "link" << 26;
        QTest::newRow("compact, empty") << true << ""
                                        << "" << 26;
        QTest::newRow("regular") << false << "New space"
                                 << "plus" << 32;
    }
    // The height is checked three ways: the size hint, the actual height of a widget outside any
    // layout, and the height a layout hands out.
    void heightsArePinnedWhateverTheLabel()
    {
        QFETCH(bool, compact);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        QFETCH(int, height);
        TarnuButton b(label, symbol, TarnuButton::Kind::soft,
            compact ? TarnuButton::Size::compact : TarnuButton::Size::regular);
        QCOMPARE(b.sizeHint().height(), height);
        QCOMPARE(b.height(), height);
        QWidget host;
        auto *l = new QHBoxLayout(&host);
        auto *inLayout = new TarnuButton(label, symbol, TarnuButton::Kind::soft,
            compact ? TarnuButton::Size::compact : TarnuButton::Size::regular);
        l->addWidget(inLayout);
        // The 200 px tall host gives the layout far more height than the button needs, yet the
        // button must keep its pinned height.
        host.resize(300, 200);
        host.show();
        QApplication::processEvents();
        QCOMPARE(inLayout->height(), height);
    }

    // Compact buttons use 10 px padding and a 13 pt label; regular buttons use 14 px padding and a
    // 15 pt label.
    void paddingWidensTheLabel()
    {
        TarnuButton compact(QStringLiteral("Share"), TarnuButton::Kind::soft, TarnuButton::Size::compact);
        TarnuButton regular(QStringLiteral("Share"), TarnuButton::Kind::soft, TarnuButton::Size::regular);
        QCOMPARE(compact.padding(), 10);
        QCOMPARE(regular.padding(), 14);
        QCOMPARE(compact.labelSize(), 13.0);
        QCOMPARE(regular.labelSize(), 15.0);
        // Padding alone adds 2 × (14 − 10) = 8 px. Requiring more than 8 means the larger label
        // font has to widen the button as well.
        QVERIFY(regular.sizeHint().width() > compact.sizeHint().width() + 8);
    }

    // While disabled, neither a mouse click nor Space nor Return may emit clicked.
    void disabledButtonsNeverClick()
    {
        TarnuButton b(QStringLiteral("Post"), TarnuButton::Kind::primary, TarnuButton::Size::compact);
        int clicks = 0;
        connect(&b, &QAbstractButton::clicked, this, [&] { ++clicks; });
        b.show();
        b.setEnabled(false);
        QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center());
        b.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&b, Qt::Key_Space);
        QTest::keyClick(&b, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(clicks, 0);
        // A disabled button draws at 0.45 opacity whatever its press progress, from 0 to 1.
        QCOMPARE(TarnuButton::opacity(false, 0), 0.45);
        QCOMPARE(TarnuButton::opacity(false, 1), 0.45);
        // A disabled parent disables it too.
        QWidget parent;
        auto *child = new TarnuButton(
            QStringLiteral("Post"), TarnuButton::Kind::primary, TarnuButton::Size::compact, &parent);
        connect(child, &QAbstractButton::clicked, this, [&] { ++clicks; });
        parent.setEnabled(false);
        parent.show();
        QTest::mouseClick(child, Qt::LeftButton, {}, child->rect().center());
        QCOMPARE(clicks, 0);
    }

    // Press progress rises to 1 while the button is held, which gives 0.75 opacity and 0.97 scale.
    // On release it falls back to 0, and clicked is emitted once.
    void pressingDimsAndShrinks()
    {
        TarnuButton b(QStringLiteral("Post"), TarnuButton::Kind::primary, TarnuButton::Size::regular);
        int clicks = 0;
        connect(&b, &QAbstractButton::clicked, this, [&] { ++clicks; });
        b.show();
        QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
        // 0.2 s of stepped frames is long enough for the press animation to reach its end.
        Stepping::advanceMotionFrames(0.2);
        QCOMPARE(b.pressProgress(), 1.0);
        QCOMPARE(TarnuButton::opacity(true, b.pressProgress()), 0.75);
        QCOMPARE(TarnuButton::scale(b.pressProgress()), 0.97);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        // 0.045 s is half the ease-back time, so the progress must still lie strictly between 0
        // and 1.
        Stepping::advanceMotion(0.045);
        QVERIFY(b.pressProgress() > 0 && b.pressProgress() < 1); // eases back over 0.09 s
        Stepping::advanceMotionFrames(0.1);
        QCOMPARE(b.pressProgress(), 0.0);
        QCOMPARE(clicks, 1);
        // Keyboard: Return and Space click a focused button.
        b.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&b, Qt::Key_Return);
        QTest::keyClick(&b, Qt::Key_Space);
        // Return and Space each add one click, taking the count from 1 to 3. QTRY_COMPARE keeps
        // processing events until the clicks arrive.
        QTRY_COMPARE(clicks, 3);
    }

    // The press animation must not jump straight to its end when reduce-motion is on. Halfway
    // through, its progress is still between 0 and 1.
    void pressMotionRunsEvenWhenMotionIsReduced()
    {
        Motion::setReduceMotion(true);
        TarnuButton b(QStringLiteral("Post"), TarnuButton::Kind::primary, TarnuButton::Size::regular);
        b.show();
        QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
        Stepping::advanceMotion(0.045);
        QVERIFY(b.pressProgress() > 0 && b.pressProgress() < 1);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        // Reduce-motion is a global setting, so it is switched back off before later tests run.
        Motion::setReduceMotion(false);
    }

    // On an 80×32 capsule, (1,1) lies outside the rounded left end, while (40,2) lies inside the
    // straight top edge. Only the second point should click.
    void theCapsuleIsTheHitArea()
    {
        TarnuButton b(QStringLiteral("A"), TarnuButton::Kind::primary, TarnuButton::Size::regular);
        b.resize(80, 32);
        b.show();
        int clicks = 0;
        connect(&b, &QAbstractButton::clicked, this, [&] { ++clicks; });
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(1, 1)); // the rounded-off corner
        QCOMPARE(clicks, 0);
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(40, 2));
        QCOMPARE(clicks, 1);
    }

    // Symbol and background are keys into the colour tables built in iconStyleLooks. A background
    // of "none" means no background is drawn. In every active row the background is at least the
    // hover tint, even when the pointer is away.
    void iconStyleLooks_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<double>("hover");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("background");
        QTest::addColumn<double>("opacity");
        QTest::newRow("resting") << false << 0.0 << false << true << "inkMuted"
                                 << "none" << 1.0;
        QTest::newRow("hovered") << false << 1.0 << false << true << "ink"
                                 << "hover" << 1.0;
        QTest::newRow("pressed") << false << 1.0 << true << true << "ink"
                                 << "press" << 1.0;
        QTest::newRow("active, pointer away") << true << 0.0 << false << true << "accent"
                                              << "hover" << 1.0;
        QTest::newRow("active, hovered") << true << 1.0 << false << true << "accent"
                                         << "hover" << 1.0;
        QTest::newRow("active, pressed") << true << 1.0 << true << true << "accent"
                                         << "press" << 1.0;
        QTest::newRow("disabled") << false << 0.0 << false << false << "inkMuted"
                                  << "none" << 0.4;
    }
    void iconStyleLooks()
    {
        QFETCH(bool, active);
        QFETCH(double, hover);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        QFETCH(QString, symbol);
        QFETCH(QString, background);
        QFETCH(double, opacity);
        // Every row is checked in both the light and the dark scheme. Colors is built from the
        // scheme, and block() turns a ColorScheme member pointer into a QColor.
        for (bool dark : {false, true}) {
            const Colors c {dark ? Tokens::dark : Tokens::light};
            const IconStyle::Look l = IconStyle::look(c, active, hover, pressed, enabled);
            const QHash<QString, QColor> symbols = {{"inkMuted", c.block(&ColorScheme::inkMuted)},
                {"ink", c.block(&ColorScheme::ink)}, {"accent", c.block(&ColorScheme::interactiveAccent)}};
            QCOMPARE(l.symbol.rgba(), symbols.value(symbol).rgba());
            const QHash<QString, QColor> backgrounds
                = {{"none", QColor()}, {"hover", c.hover()}, {"press", c.press()}};
            // An invalid QColor from look() means no background is painted, which matches "none".
            QCOMPARE(l.background.isValid(), background != "none");
            if (l.background.isValid())
                QCOMPARE(l.background.rgba(), backgrounds.value(background).rgba());
            QCOMPARE(l.opacity, opacity);
        }
    }

    void iconButtonHelpAndTooltip()
    {
        // Clears any earlier tip, sends an enter event, and records whether a tooltip is pending
        // or showing. It then sends a leave event so no tip carries over into the next check.
        auto hoverSchedulesTip = [](IconButton &b) {
            TooltipController::shared()->dismiss();
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
            QApplication::sendEvent(&b, &enter);
            const bool pending
                = TooltipController::shared()->isPending() || TooltipController::shared()->isShowing();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&b, &leave);
            return pending;
        };
        // The arguments are symbol, help text, shortcut and options. With no help, a shortcut
        // alone schedules no tip and gives no accessible name.
        IconButton plain(QStringLiteral("plus"), std::nullopt, QStringLiteral("⌘N"), {.side = 24});
        QVERIFY(!hoverSchedulesTip(plain));
        QCOMPARE(plain.accessibleName(), QString());
        QCOMPARE(plain.size(), QSize(24, 24));
        // The symbol is drawn at 0.46 of the side: 24 × 0.46 = 11.04.
        QCOMPARE(plain.symbolSize(), 24 * 0.46);
        // An empty help string behaves like having no help at all: hovering schedules no tip.
        IconButton empty(QStringLiteral("plus"), QString(), std::nullopt, {.side = 24});
        QVERIFY(!hoverSchedulesTip(empty));
        IconButton helped(
            QStringLiteral("xmark"), QStringLiteral("Close"), QStringLiteral("esc"), {.side = 26});
        QCOMPARE(helped.accessibleName(), QStringLiteral("Close"));
        QVERIFY(hoverSchedulesTip(helped));
        QCOMPARE(helped.toolTip(), QString()); // the client's own tooltip, never the platform's
        // Clearing the help removes both the tooltip and the accessible name.
        helped.setHelp(std::nullopt);
        QVERIFY(!hoverSchedulesTip(helped));
        QCOMPARE(helped.accessibleName(), QString());
    }

    // The callback passed to the constructor runs on a click: once while enabled, and never again
    // after setEnabled(false).
    void disabledIconButtonIsFaintAndInert()
    {
        int runs = 0;
        IconButton b(
            QStringLiteral("plus"), QStringLiteral("New"), std::nullopt, {.side = 26}, [&] { ++runs; });
        b.show();
        QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center());
        QCOMPARE(runs, 1);
        b.setEnabled(false);
        QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center());
        QCOMPARE(runs, 1);
    }

    void activeIconButtonShowsHoverBackgroundWithoutThePointer()
    {
        // Off the symbol, the hover overlay tints the square though the pointer is elsewhere.
        Host host;
        auto *onHost = new IconButton(QStringLiteral("sidebar.leading"), QStringLiteral("Sidebar"),
            std::nullopt, {.side = 28, .active = true}, {}, &host);
        // Here the Host is only grabbed, never shown, so the pictures do not depend on any real
        // pointer position.
        host.resize(onHost->size());
        QVERIFY(host.grab().toImage().pixel(4, 14) != kBehind.rgb());
        onHost->setActive(false);
        // Once the button is inactive, the same off-symbol pixel goes back to the host colour.
        QCOMPARE(host.grab().toImage().pixel(4, 14), kBehind.rgb());
    }

    // Each row names a state and the opacity to fade to. The "gone" row, at 0, should leave
    // nothing visible.
    void aFadedIconButtonIsItsWholePictureAtThatOpacity_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("resting, faint") << u"resting"_qs << 0.35;
        QTest::newRow("hovered, half faded") << u"hovered"_qs << 0.6;
        QTest::newRow("active, faint") << u"active"_qs << 0.35;
        QTest::newRow("pressed, faint") << u"pressed"_qs << 0.35;
        QTest::newRow("disabled, faint") << u"disabled"_qs << 0.35;
        QTest::newRow("gone") << u"resting"_qs << 0.0;
    }

    // A faded button looks as its whole picture laid over what is behind it at that opacity, in
    // every state: background and symbol fade together.
    void aFadedIconButtonIsItsWholePictureAtThatOpacity()
    {
        QFETCH(QString, state);
        QFETCH(qreal, opacity);
        Host host;
        auto *button = new IconButton(QStringLiteral("ellipsis"), QStringLiteral("More"), std::nullopt,
            {.side = 24, .active = state == u"active"}, {}, &host);
        host.resize(button->size());
        host.show();
        // Hover is produced by an enter event followed by 0.2 s of stepped frames, so the hover
        // fade is complete before the grab.
        if (state == u"hovered") {
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
            QApplication::sendEvent(button, &enter);
            Stepping::advanceMotionFrames(0.2);
        } else if (state == u"pressed") {
            button->setDown(true);
        } else if (state == u"disabled") {
            button->setEnabled(false);
        }
        // Taken before any fading and converted to premultiplied ARGB, so the QPainter below
        // composites it correctly over the host colour.
        const QImage whole = button->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        button->setOpacity(opacity);
        QCOMPARE(button->opacity(), opacity);
        const QImage faded = host.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // The expected picture is kBehind with the unfaded picture painted over it at the same
        // opacity: background and symbol fade by one factor.
        QImage expected(faded.size(), QImage::Format_RGB32);
        expected.fill(kBehind);
        {
            QPainter p(&expected);
            p.setOpacity(opacity);
            p.drawImage(QPoint(0, 0), whole);
        }
        // The largest difference in any single channel over every pixel. A tolerance of 2 allows
        // for rounding in the two compositing routes.
        int worst = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QColor a = faded.pixelColor(x, y), b = expected.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                    std::abs(a.blue() - b.blue())});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("a channel off by %1").arg(worst)));
        // Not a picture of nothing: the symbol shows, unless the button is wholly faded out.
        bool drawn = false;
        for (int y = 0; y < faded.height(); ++y)
            for (int x = 0; x < faded.width(); ++x)
                drawn = drawn || faded.pixel(x, y) != kBehind.rgb();
        // At opacity 0 every pixel must equal the host colour; above 0, at least one must differ.
        QCOMPARE(drawn, opacity > 0);
    }

    // The keyboard's ring on a faded button shows as on a whole one; the symbol inside stays faint.
    void aFadedIconButtonKeepsItsKeyboardRingWhole()
    {
        Host host;
        auto *layout = new QHBoxLayout(&host);
        auto *before
            = new IconButton(QStringLiteral("plus"), QStringLiteral("New"), std::nullopt, {.side = 24});
        auto *button
            = new IconButton(QStringLiteral("ellipsis"), QStringLiteral("More"), std::nullopt, {.side = 24});
        layout->addWidget(before);
        layout->addWidget(button);
        host.show();
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Focus given with TabFocusReason, then moved by a real Tab, so the tested button gets
        // keyboard focus with its ring.
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(host.windowHandle(), Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        // Grabs the host's area under the button, not the button alone, because the faded button
        // only shows correctly when composited over the host.
        const auto picture = [&] {
            const QPoint at = button->mapTo(&host, QPoint(0, 0));
            return host.grab(QRect(at, button->size())).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage whole = picture();
        button->setOpacity(0.35);
        const QImage faded = picture();
        const QColor focus = Kit::colors().focus();
        // y=1 in the middle column falls on the ring.
        const QColor ring = faded.pixelColor(button->width() / 2, 1);
        // Fading must leave the ring pixel exactly as it was and close to the focus colour, within
        // a summed RGB distance of 24.
        QCOMPARE(ring, whole.pixelColor(button->width() / 2, 1));
        QVERIFY2(std::abs(ring.red() - focus.red()) + std::abs(ring.green() - focus.green())
                    + std::abs(ring.blue() - focus.blue())
                < 24,
            qPrintable(ring.name()));
        // Something inside, the symbol, must still change with the fade.
        QVERIFY(faded != whole);
    }

    void directionalSymbolsMirrorInRightToLeft_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("inkLeft");
        // The sidebar symbol has its panel on the leading side; chevrons are chosen per language.
        QTest::newRow("sidebar, left to right") << "sidebar.leading" << false << true;
        QTest::newRow("sidebar, right to left") << "sidebar.leading" << true << false;
        QTest::newRow("arrow.up.forward, right to left") << "arrow.up.forward" << true << true;
    }
    void directionalSymbolsMirrorInRightToLeft()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, rtl);
        QFETCH(bool, inkLeft);
        Host host;
        host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto *b = new IconButton(symbol, std::nullopt, std::nullopt, {.side = 48}, {}, &host);
        host.resize(b->size());
        const QImage img = host.grab().toImage();
        // Counts the pixels that differ from the host colour in each half of the 48 px square. The
        // expected side must have at least 10% more of them.
        int left = 0, right = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != kBehind.rgb())
                    (x < img.width() / 2 ? left : right) += 1;
        QVERIFY2(inkLeft ? left > right * 1.1 : right > left * 1.1,
            qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    }

    // chevron.left must grab pixel for pixel the same in both layout directions.
    void chevronsAreNeverMirrored()
    {
        auto grabIn = [](Qt::LayoutDirection d) {
            Host host;
            host.setLayoutDirection(d);
            auto *b = new IconButton(
                QStringLiteral("chevron.left"), std::nullopt, std::nullopt, {.side = 48}, {}, &host);
            host.resize(b->size());
            return host.grab().toImage();
        };
        QCOMPARE(grabIn(Qt::RightToLeft), grabIn(Qt::LeftToRight));
    }

    // A RowButton containing a label and a stretch must take clicks both on the label and on the
    // empty space after it.
    void rowsTakeClicksOverTheirWholeRectangle()
    {
        RowButton row;
        auto *l = new QHBoxLayout(&row);
        auto *label = new QLabel(QStringLiteral("A row"));
        l->addWidget(label);
        l->addStretch(1);
        row.resize(300, 40);
        row.show();
        QApplication::processEvents();
        int clicks = 0;
        connect(&row, &QAbstractButton::clicked, this, [&] { ++clicks; });
        // The label is not a target of its own: a click on it is the row's.
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::mouseClick(&row, Qt::LeftButton, {}, label->geometry().center());
        QCOMPARE(clicks, 1);
        // Five pixels from the right end of the 300 px row, where only the stretch lies.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(295, 20)); // empty space at the end
        QCOMPARE(clicks, 2);
    }

    void rowBackgroundFollowsPressAndHover()
    {
        Host host;
        // A QuietRow with radius 8 is clear at rest and tinted while pressed. The corner at (0,0)
        // stays clear because of the rounding, and the tint goes away on release.
        auto *row = new QuietRow(8, &host);
        row->resize(200, 30);
        host.resize(200, 30);
        host.show();
        QCOMPARE(row->radius(), 8.0);
        QCOMPARE(host.grab().toImage().pixel(100, 15), kBehind.rgb()); // clear at rest
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(100, 15));
        QVERIFY(host.grab().toImage().pixel(100, 15) != kBehind.rgb());
        QCOMPARE(host.grab().toImage().pixel(0, 0), kBehind.rgb()); // the rounded corner stays clear
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(100, 15));
        QCOMPARE(host.grab().toImage().pixel(100, 15), kBehind.rgb());
        // A plain row fills edge to edge.
        auto *square = new RowButton(&host);
        square->resize(200, 30);
        square->show();
        QTest::mousePress(square, Qt::LeftButton, {}, QPoint(100, 15));
        QVERIFY(host.grab().toImage().pixel(0, 0) != kBehind.rgb());
        QTest::mouseRelease(square, Qt::LeftButton, {}, QPoint(100, 15));
    }

    // Built from a title alone, the view has no detail label, no action button and an empty symbol
    // rectangle.
    void stateViewShowsOnlyWhatIsGiven()
    {
        StateView bare(QStringLiteral("Nothing here"));
        QVERIFY(bare.detailLabel() == nullptr);
        QVERIFY(bare.actionButton() == nullptr);
        QVERIFY(bare.symbolRect().isEmpty());
        bare.resize(600, 300);
        bare.show();
        QApplication::processEvents();
        // Padded 40 above and below even without anything but the title.
        QCOMPARE(bare.sizeHint().height(), bare.titleLabel()->sizeHint().height() + 80);

        int runs = 0;
        // Built with all four parts: title, detail, symbol name, and an action made of a label and
        // a callback.
        StateView full(QStringLiteral("No spaces yet"), QStringLiteral("Spaces you join show up here."),
            QStringLiteral("square.stack"), StateView::Action {QStringLiteral("New space"), [&] { ++runs; }});
        full.resize(800, 400);
        full.show();
        QApplication::processEvents();
        QVERIFY(full.detailLabel() != nullptr);
        // The action is drawn as a compact soft button.
        QCOMPARE(full.actionButton()->kind(), TarnuButton::Kind::soft);
        QVERIFY(full.actionButton()->compact());
        QVERIFY(full.titleLabel()->width() <= StateView::kMaxWidth);
        // The title's centre is in its parent's coordinates, and adding the parent's x moves it
        // into the view's coordinates. It must lie within 1 px of 400, half the view's 800 px
        // width.
        const int centre
            = full.titleLabel()->geometry().center().x() + full.titleLabel()->parentWidget()->x();
        QVERIFY(qAbs(centre - 400) <= 1);
        QVERIFY(!full.symbolRect().isEmpty());
        // Clicking the action button runs the callback given in the Action.
        QTest::mouseClick(full.actionButton(), Qt::LeftButton, {}, full.actionButton()->rect().center());
        QCOMPARE(runs, 1);
    }

    void keyHintsStayLeftToRightInArabic()
    {
        QWidget rtl;
        rtl.setLayoutDirection(Qt::RightToLeft);
        // The hint must lay itself out left to right even inside a right-to-left parent.
        auto *hint = new KeyHint(QStringLiteral("⇧⌘N"), KeyHint::Backdrop::surface, &rtl);
        QCOMPARE(hint->layoutDirection(), Qt::LeftToRight);
        // The key text is not shown as given: "⇧⌘N" is expected to read "Ctrl+Shift+N".
        QCOMPARE(hint->shownText(), QStringLiteral("Ctrl+Shift+N"));
        // The surface backdrop uses the light scheme's inkFaint. The dark backdrop uses onStrong
        // at about 0.6 alpha.
        QCOMPARE(hint->textColor(), Colors::rgb(Tokens::light.inkFaint));
        KeyHint onDark(QStringLiteral("⌘K"), KeyHint::Backdrop::dark);
        QCOMPARE(onDark.textColor().rgb(), Colors::rgb(Tokens::light.onStrong).rgb());
        QVERIFY(qAbs(onDark.textColor().alphaF() - 0.6) < 0.01);
        // The first key is drawn at the left end even inside a right-to-left window.
        hint->resize(hint->sizeHint());
        const QImage img = hint->grab().toImage();
        // Scans columns from the left until one has a pixel with alpha above 100. If none is
        // found, firstInk keeps the image width and the check fails.
        int firstInk = img.width();
        for (int x = 0; x < img.width() && firstInk == img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qAlpha(img.pixel(x, y)) > 100) {
                    firstInk = x;
                    break;
                }
        QVERIFY(firstInk < 3);
    }
};

// QTEST_MAIN builds the QApplication and runs every test slot. Because the test class is declared
// in this .cpp file with Q_OBJECT, its moc output is included at the end.
QTEST_MAIN(ButtonsTest)
#include "tst_buttons.moc"
