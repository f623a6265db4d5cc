// The split handle (width from the drag's start, clamped, mirrored in Arabic, hover and drag
// colours) and the dialog frame (header, footer, close, shadows, clicks around the card).
#include <QtTest>

#include <QApplication>
#include <QHBoxLayout>
#include <QTemporaryDir>

#include "Support/SteppedClock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Chrome/SplitHandle.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"

using namespace tarnu;

namespace {

// Sends a synthetic mouse event straight to `w`, bypassing hit testing. Only the screen x varies;
// screen y is fixed at 300. A move carries no button but keeps the left button held, and a release
// reports no buttons still held, as a real press, drag and release would.
void send(QWidget *w, QEvent::Type type, QPointF local, double screenX)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, QPointF(screenX, 300), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Moves the pointer into or out of `w`. Entering puts it at (4, 10) in local, window and screen
// coordinates alike, and leaving sends a bare Leave event.
void hover(QWidget *w, bool in)
{
    if (in) {
        QEnterEvent e(QPointF(4, 10), QPointF(4, 10), QPointF(4, 10));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

// Records presses that reach it: what lies behind a dialog.
struct Backdrop : QWidget {
    // Counts presses that reach this widget, so a test can tell whether a click fell through the
    // dialog in front of it.
    int presses = 0;
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

// Cases for the split handle's drag, hover and hit area, and for the dialog card's layout,
// mirroring, shadows and click pass-through.
class SplitDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // Points XDG_CONFIG_HOME at a fresh temporary directory, so preferences read and written
        // here never touch the real user's config.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        Fonts::registerFonts();
        // Motion advances only when a test steps it, through advanceMotionFrames, so colour checks
        // after a hover land on a known frame.
        Stepping::stepMotion(true);
    }
    // darkShadowsAreMuchStronger switches the shared theme to dark, so each case resets it to keep
    // later pixel checks on the light palette.
    void cleanup() { Theme::shared()->setDark(false); }

    // ── Split handle ────────────────────────────────────────────────────────────────────────

    void widthFollowsTheDragFromItsStart_data()
    {
        // Each row gives a locale direction, the pointer's screen x now, and the width widthFor
        // must return.
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<double>("mouse");
        QTest::addColumn<double>("width");
        // The drag began with the pointer at 500 and the column 250 wide; range 200…320.
        QTest::newRow("en, right widens") << false << 530.0 << 280.0;
        QTest::newRow("en, left narrows") << false << 470.0 << 220.0;
        QTest::newRow("ar, left widens") << true << 470.0 << 280.0;
        QTest::newRow("ar, right narrows") << true << 530.0 << 220.0;
        // Traced: 250 + (2000 − 500) = 1750, which is clamped down to the top bound 320.
        QTest::newRow("en, far right stops at the top") << false << 2000.0 << 320.0;
        QTest::newRow("en, far left stops at the bottom") << false << -2000.0 << 200.0;
        QTest::newRow("ar, far left stops at the top") << true << -2000.0 << 320.0;
        QTest::newRow("ar, far right stops at the bottom") << true << 2000.0 << 200.0;
        // 250 + (570 − 500) = 320, so a width landing exactly on the bound is kept, not pushed
        // past it.
        QTest::newRow("exactly the top") << false << 570.0 << 320.0;
        QTest::newRow("no travel") << false << 500.0 << 250.0;
    }
    void widthFollowsTheDragFromItsStart()
    {
        QFETCH(bool, arabic);
        QFETCH(double, mouse);
        QFETCH(double, width);
        // The width is the start width plus the pointer's travel since the start, with the travel
        // negated in Arabic, then clamped to the range. For example, Arabic at 530 gives 250 − 30
        // = 220.
        QCOMPARE(SplitHandle::widthFor({500, 250}, mouse, arabic, {200, 320}), width);
    }

    void draggingPastABoundComesBackAtOnce_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void draggingPastABoundComesBackAtOnce()
    {
        QFETCH(QString, locale);
        // In Arabic the column grows as the pointer moves left, so every pointer offset below is
        // flipped with this sign.
        const double sign = locale == u"ar" ? -1 : 1;
        Prefs prefs(QStringList {QStringLiteral("en")});
        prefs.setLocale(locale);
        double width = 250;
        int writes = 0;
        QWidget host;
        // The binding's setter counts its writes, so the test can tell a plain click (no writes)
        // from a drag.
        auto *handle = new SplitHandle({[&] { return width; },
                                           [&](const double &w) {
                                               width = w;
                                               ++writes;
                                           }},
            {200, 320}, &host, &prefs);
        // The visible handle is one point wide; dragging goes through its wider hit area instead.
        handle->setGeometry(100, 0, 1, 200);
        host.resize(300, 200);
        host.show();
        QWidget *hit = handle->hitArea();
        QVERIFY(hit);
        // With the line at x 100, the hit area spans 96 to 104, so the 1-point line is easy to
        // grab.
        QCOMPARE(hit->geometry(), QRect(96, 0, 9, 200)); // 4 points into each neighbour

        send(hit, QEvent::MouseButtonPress, {4, 50}, 1000);
        // Half a point of travel is under the drag threshold, so no drag starts and nothing is
        // written.
        send(hit, QEvent::MouseMove, {4.5, 50}, 1000.5); // under a point: still a click
        QCOMPARE(writes, 0);
        QVERIFY(!handle->start());
        // Two points of travel cross the threshold. The drag's start is recorded where the pointer
        // is now (1002), not where the press happened (1000).
        send(hit, QEvent::MouseMove, {6, 50}, 1002);
        QVERIFY(handle->start());
        QCOMPARE(handle->start()->mouse, 1002.0);
        QCOMPARE(handle->start()->width, 250.0);
        // Local x stays 6 while screen x changes, so the handle must be reading the screen
        // position. +500 points clamps the width at 320.
        send(hit, QEvent::MouseMove, {6, 50}, 1002 + sign * 500);
        QCOMPARE(width, 320.0);
        // One step back re-enters the range: the width counts from the start, not the last step.
        send(hit, QEvent::MouseMove, {6, 50}, 1002 + sign * 40);
        QCOMPARE(width, 290.0);
        // 250 − 900 falls below the range and is clamped to the bottom bound 200.
        send(hit, QEvent::MouseMove, {6, 50}, 1002 - sign * 900);
        QCOMPARE(width, 200.0);
        // Releasing clears the drag's start, so the next press measures its travel afresh.
        send(hit, QEvent::MouseButtonRelease, {6, 50}, 1002);
        QVERIFY(!handle->start());
    }

    void clickWithoutTravelChangesNothing()
    {
        double width = 250;
        int writes = 0;
        QWidget host;
        auto *handle = new SplitHandle({[&] { return width; },
                                           [&](const double &w) {
                                               width = w;
                                               ++writes;
                                           }},
            {200, 320}, &host, Language::shared());
        handle->setGeometry(100, 0, 1, 200);
        host.show();
        send(handle->hitArea(), QEvent::MouseButtonPress, {4, 50}, 700);
        // Press and release at the same screen x never cross the threshold, so no drag starts and
        // the width is never written.
        send(handle->hitArea(), QEvent::MouseButtonRelease, {4, 50}, 700);
        QCOMPARE(writes, 0);
        QVERIFY(!handle->start());
        QCOMPARE(width, 250.0);
    }

    void lineLightsUpWhileHoveredOrDragged()
    {
        double width = 250;
        Prefs prefs(QStringList {QStringLiteral("en")});
        prefs.setLocale(QStringLiteral("en"));
        QWidget host;
        host.setAutoFillBackground(true);
        // Binding<double>::to writes straight into `width`, so the test checks the width the drag
        // leaves behind.
        auto *handle = new SplitHandle(Binding<double>::to(&width), {200, 320}, &host, &prefs);
        handle->setGeometry(100, 0, 1, 200);
        host.resize(300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QWidget *hit = handle->hitArea();
        const QColor line = Theme::shared()->colors().block(&ColorScheme::line);
        const QColor lineMid = Theme::shared()->colors().block(&ColorScheme::lineMid);
        // Renders the handle and samples the pixel at x 0, y 100, which lies on the 1-point line.
        const auto colour = [&] { return QColor(handle->grab().toImage().pixel(0, 100)); };
        QCOMPARE(colour(), line);
        QCOMPARE(hit->cursor().shape(), Qt::SplitHCursor);

        hover(hit, true);
        QVERIFY(handle->hovered());
        // Steps the motion one instant duration plus a little, so the hover colour has fully
        // arrived.
        Stepping::advanceMotionFrames(Tokens::Duration::instant + 0.02);
        QCOMPARE(colour(), lineMid);

        // Leaving mid-drag keeps the drag colour; leaving the hit area ends the hover.
        send(hit, QEvent::MouseButtonPress, {4, 50}, 500);
        send(hit, QEvent::MouseMove, {8, 50}, 504);
        // The first move (504) crosses the threshold and becomes the start, so this move gives 250
        // + (510 − 504) = 256.
        send(hit, QEvent::MouseMove, {8, 50}, 510);
        hover(hit, false);
        // Leave clears the hover, but the drag still under way keeps the line at the drag colour.
        QVERIFY(!handle->hovered());
        Stepping::advanceMotionFrames(Tokens::Duration::instant + 0.02);
        QCOMPARE(colour(), lineMid);
        send(hit, QEvent::MouseButtonRelease, {8, 50}, 504);
        // The colour returns to the plain line with no frames stepped. The release at 504 does not
        // move the width back from 256.
        QCOMPARE(colour(), line);
        QCOMPARE(width, 256.0);
    }

    void hitAreaStaysAboveAColumnAddedLater()
    {
        double width = 250;
        QWidget host;
        auto *row = new QHBoxLayout(&host);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = new QWidget;
        left->setFixedWidth(250);
        row->addWidget(left);
        // Created without a parent, the handle is placed into the row by the layout.
        auto *handle = new SplitHandle(Binding<double>::to(&width), {200, 320}, nullptr, Language::shared());
        row->addWidget(handle);
        auto *right = new QWidget;
        // The right column is added after the handle, yet the hit area must still take clicks that
        // land over it.
        row->addWidget(right, 1);
        host.resize(600, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(handle->geometry().x(), 250);
        QCOMPARE(handle->width(), 1);
        // The hit area reaches 4 points either side of x 250, over both neighbours: 253 lands on
        // the right column and 247 on the left.
        QCOMPARE(host.childAt(QPoint(253, 100)), handle->hitArea());
        QCOMPARE(host.childAt(QPoint(247, 100)), handle->hitArea());
        // 245 lies just past the hit area's reach, so the left column receives it.
        QCOMPARE(host.childAt(QPoint(245, 100)), left);
    }

    // ── Dialog ──────────────────────────────────────────────────────────────────────────────

    void dialogRowsHaveTheirHeightsAndTheCardItsWidth()
    {
        Router router;
        router.setModal(Modal::newSpace());
        auto *content = new QWidget;
        content->setFixedHeight(120);
        auto *footer = new QWidget;
        footer->setFixedSize(160, 32);
        Dialog dialog(
            QStringLiteral("New space"), std::nullopt, 500, content, footer, nullptr,
            [&] { router.setModal(std::nullopt); }, Language::shared());
        dialog.resize(dialog.sizeHint());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect card = dialog.cardRect();
        QCOMPARE(card.width(), 500);
        QCOMPARE(dialog.header()->height(), 56);
        QCOMPARE(dialog.footerRow()->height(), 58);
        QCOMPARE(dialog.header()->geometry().top(), card.top());
        QCOMPARE(dialog.footerRow()->geometry().bottom(), card.bottom());
        // 56 header + 120 content + 20 below it + 1 rule + 58 footer.
        QCOMPARE(card.height(), 56 + 120 + 20 + 1 + 58);
        // Content 20 points in from each side; the footer's buttons at the trailing end, 16 in.
        QCOMPARE(content->mapTo(&dialog, QPoint(0, 0)).x(), card.left() + 20);
        QCOMPARE(content->width(), 460);
        QCOMPARE(footer->mapTo(&dialog, QPoint(footer->width(), 0)).x(), card.right() + 1 - 16);
        // The card sits in the middle of the widget, so a host that centres it centres the card.
        QCOMPARE(card.center(), dialog.rect().center());

        // Without a symbol the title starts the header, 20 points in.
        QVERIFY(!dialog.symbolView());
        QCOMPARE(dialog.titleView()->mapTo(&dialog, QPoint(0, 0)).x(), card.left() + 20);
        QCOMPARE(dialog.closeButton()->side(), 26.0);
        QCOMPARE(dialog.closeButton()->mapTo(&dialog, QPoint(26, 0)).x(), card.right() + 1 - 12);

        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        // The close button ran the dialog's close callback, which cleared the modal.
        QVERIFY(!router.modal());
    }

    void dialogHeaderMirrorsAndKeepsTheTitleOffTheCloseButton_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("symbol");
        QTest::newRow("en, symbol") << false << true;
        QTest::newRow("ar, symbol") << true << true;
        QTest::newRow("ar, no symbol") << true << false;
    }
    void dialogHeaderMirrorsAndKeepsTheTitleOffTheCloseButton()
    {
        QFETCH(bool, rtl);
        QFETCH(bool, symbol);
        // Repeated six times, the title is far wider than a 460-point card, so the header must
        // keep it short of the close button.
        const QString title = QString(QStringLiteral("A very long title that cannot fit ")).repeated(6);
        Dialog dialog(title, symbol ? std::optional<QString>(QStringLiteral("checklist")) : std::nullopt, 460,
            nullptr, nullptr, nullptr, {}, Language::shared());
        dialog.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        dialog.resize(dialog.sizeHint());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect card = dialog.cardRect();
        const QRect title_ = dialog.titleView()->geometry().translated(dialog.header()->pos());
        const QRect close = dialog.closeButton()->geometry().translated(dialog.header()->pos());
        QWidget *first = symbol ? dialog.symbolView() : dialog.titleView();
        const QRect firstBox = first->geometry().translated(dialog.header()->pos());
        if (rtl) {
            QCOMPARE(card.right() - firstBox.right(), 20);
            QCOMPARE(close.left() - card.left(), 12);
            // In right-to-left the close button sits at the card's left, so the 8-point gap is
            // measured from its right edge to the title's left edge.
            QVERIFY(title_.left() - close.right() - 1 >= 8);
        } else {
            QCOMPARE(firstBox.left() - card.left(), 20);
            QCOMPARE(card.right() - close.right(), 12);
            QVERIFY(close.left() - title_.right() - 1 >= 8);
        }
        if (symbol) {
            // The symbol leads the title, so in right-to-left the gap runs from the title's right
            // edge to the symbol's left edge.
            const int gap = rtl ? firstBox.left() - title_.right() - 1 : title_.left() - firstBox.right() - 1;
            QCOMPARE(gap, 9);
        }
    }

    void darkShadowsAreMuchStronger()
    {
        const auto alpha
            = [](const Paint::ShadowSpec &s) { return int(std::lround(s.color.alphaF() * 100)); };
        QCOMPARE(alpha(Dialog::wideShadow(true)), 55);
        QCOMPARE(alpha(Dialog::wideShadow(false)), 18);
        QCOMPARE(alpha(Dialog::tightShadow(true)), 30);
        QCOMPARE(alpha(Dialog::tightShadow(false)), 6);
        QCOMPARE(Dialog::wideShadow(false).blur, 40.0);
        QCOMPARE(Dialog::wideShadow(false).offset, QPointF(0, 18));
        QCOMPARE(Dialog::tightShadow(false).blur, 3.0);
        QCOMPARE(Dialog::tightShadow(false).offset, QPointF(0, 1));

        // Drawn: under the card's bottom edge the dark palette's shadow is darker against the same
        // backdrop colour than the light one's.
        const auto shadowBelow = [](bool dark) {
            Theme::shared()->setDark(dark);
            Dialog d(
                QStringLiteral("T"), std::nullopt, 300, nullptr, nullptr, nullptr, {}, Language::shared());
            d.resize(d.sizeHint());
            QImage img(d.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            // Rendered onto white with no window shown, so only the dialog's own painting sets the
            // pixels.
            d.render(&img, {}, {}, QWidget::DrawChildren);
            const QRect card = d.cardRect();
            // Reads the grey level 14 points below the card, inside the wide shadow's 18-point
            // downward offset.
            return qGray(img.pixel(card.center().x(), card.bottom() + 14));
        };
        // The dark palette's shadow must read more than 20 grey levels darker than the light
        // palette's.
        QVERIFY(shadowBelow(true) < shadowBelow(false) - 20);
    }

    void clicksAroundTheCardGoToWhatIsBehind()
    {
        Backdrop backdrop;
        backdrop.resize(900, 700);
        auto *dialog = new Dialog(
            QStringLiteral("T"), std::nullopt, 400, nullptr, nullptr, &backdrop, {}, Language::shared());
        dialog->resize(dialog->sizeHint());
        dialog->move(100, 100);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        const QRect card = dialog->cardRect();
        QTest::mouseClick(dialog, Qt::LeftButton, {}, card.center());
        // A press on the card itself is taken by the dialog and never reaches the backdrop.
        QCOMPARE(backdrop.presses, 0);
        // Five points left of the card is still inside the dialog widget but outside the card, so
        // the press passes through to the backdrop.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(card.left() - 5, card.center().y()));
        QCOMPARE(backdrop.presses, 1);
    }
};

QTEST_MAIN(SplitDialogTest)
#include "tst_splitdialog.moc"
