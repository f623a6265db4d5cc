// Text and page views: the font rule, Txt, Overline, Card, Hairline, PageSection and Page.
#include <QtTest>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "Support/PageProbe.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Navigation/Router.h"
#include "TarnuCore/TextBudget.h"

#include "KitFixture.h"

using namespace tarnu;
using tarnu::test::setArabic;

// Every test function here starts in English on the light theme. Cleanup puts both back after each
// run, so the expected colours below are read from Tokens::light unless a test switches to dark
// itself.
class TextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test: settings are isolated before any test touches the shared
    // theme or language, and Fonts::registerFonts runs before any test builds a font from a style.
    void initTestCase()
    {
        test::isolateSettings();
        setArabic(false);
        Fonts::registerFonts();
    }
    // Theme::shared() and the language are shared by every test. Several tests turn on Arabic or
    // the dark theme part-way through. Without this reset, the next test would read Arabic line
    // spacing or dark inks where it expects the English, light values.
    void cleanup()
    {
        setArabic(false);
        Theme::shared()->setDark(false);
    }

    // The rows sit on either side of each boundary (699/700, 799/800, 899/900). Below 700 gives
    // Regular, 700 to 799 Bold, 800 to 899 ExtraBold, and 900 or more Black. The -5 and 1000 rows
    // check that weights past either end fall into the end faces.
    void weightPicksTheFace_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("face");
        QTest::newRow("negative") << -5 << "Zain-Regular";
        QTest::newRow("400") << 400 << "Zain-Regular";
        QTest::newRow("699") << 699 << "Zain-Regular";
        QTest::newRow("700") << 700 << "Zain-Bold";
        QTest::newRow("799") << 799 << "Zain-Bold";
        QTest::newRow("800") << 800 << "Zain-ExtraBold";
        QTest::newRow("899") << 899 << "Zain-ExtraBold";
        QTest::newRow("900") << 900 << "Zain-Black";
        QTest::newRow("1000") << 1000 << "Zain-Black";
    }
    // The same weight is checked twice: once through faceForWeight, and once through a body style
    // re-weighted and resolved by typeStyle. This way the style path cannot pick a different face
    // from the rule.
    void weightPicksTheFace()
    {
        QFETCH(int, weight);
        QFETCH(QString, face);
        QCOMPARE(faceForWeight(weight), face);
        QCOMPARE(typeStyle(Style::body.weighted(weight)).face, face);
    }

    // Size, line spacing and tracking are in pixels. The Arabic rows change line spacing (body's
    // 1.4 in English becomes 2.8) and drop the overline's 0.69 tracking to zero. Display expects a
    // negative tracking, while the titleLg row expects zero.
    void rolesGiveSizeSpacingAndTracking_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("lineSpacing");
        QTest::addColumn<double>("tracking");
        QTest::addColumn<QString>("face");
        QTest::newRow("body en") << "body" << false << 14.0 << 1.4 << 0.0 << "Zain-Regular";
        QTest::newRow("body ar") << "body" << true << 14.0 << 2.8 << 0.0 << "Zain-Regular";
        QTest::newRow("overline en") << "overline" << false << 11.5 << 0.0 << 0.69 << "Zain-Bold";
        QTest::newRow("overline ar: no tracking") << "overline" << true << 11.5 << 0.0 << 0.0 << "Zain-Bold";
        QTest::newRow("display en: negative tracking")
            << "display" << false << 32.0 << 0.0 << -0.384 << "Zain-Black";
        QTest::newRow("titleLg below 1.45: never negative")
            << "titleLg" << false << 21.0 << 0.0 << 0.0 << "Zain-ExtraBold";
        QTest::newRow("bodyLg ar") << "bodyLg" << true << 15.0 << 3.75 << 0.0 << "Zain-Regular";
        QTest::newRow("caption en") << "caption" << false << 12.5 << 0.0 << 0.0 << "Zain-Regular";
    }
    // Line spacing and tracking are computed in doubles, so they are compared within 1e-9 rather
    // than exactly, and the failure message prints the value found.
    void rolesGiveSizeSpacingAndTracking()
    {
        QFETCH(QString, role);
        QFETCH(bool, arabic);
        QFETCH(double, size);
        QFETCH(double, lineSpacing);
        QFETCH(double, tracking);
        QFETCH(QString, face);
        // Maps each row's role name to its style. The QVERIFY after it stops a misspelt role from
        // quietly testing the default-constructed TextStyle that QHash::value returns for a
        // missing key.
        const QHash<QString, TextStyle> styles
            = {{"body", Style::body}, {"overline", Style::overline}, {"display", Style::display},
                {"titleLg", Style::titleLg}, {"bodyLg", Style::bodyLg}, {"caption", Style::caption}};
        QVERIFY(styles.contains(role));
        // The language is passed explicitly, so these rows do not depend on the global setArabic
        // state.
        const TypeStyle s = typeStyle(styles.value(role), arabic);
        QCOMPARE(s.size, size);
        QVERIFY2(qAbs(s.lineSpacing - lineSpacing) < 1e-9, qPrintable(QString::number(s.lineSpacing)));
        QVERIFY2(qAbs(s.tracking - tracking) < 1e-9, qPrintable(QString::number(s.tracking)));
        QCOMPARE(s.face, face);
        // The font's weight must be the weight registered for the face picked. This ties the
        // role's requested weight to the face actually used.
        QCOMPARE(s.font.weight(), QFont::Weight(Fonts::weightOf(face)));
        // Fonts keep letter spacing in 1/64 pixel steps.
        QVERIFY(qAbs(s.font.letterSpacing() - tracking) <= 1.0 / 64);
    }

    // Values that are not finite must not pass through: a NaN line height and an infinite tracking
    // both resolve to zero line spacing and zero tracking.
    void aLineHeightThatIsNotANumberGivesNoSpacing()
    {
        TextStyle odd = Style::body;
        odd.type.lineHeight = qQNaN();
        odd.type.tracking = qInf();
        const TypeStyle s = typeStyle(odd);
        QCOMPARE(s.lineSpacing, 0.0);
        QCOMPARE(s.tracking, 0.0);
    }

    // A Txt made with text alone resolves to the plain ink. A style re-weighted to 700 and
    // re-inked picks the Bold face and the danger ink.
    void txtFollowsLanguageWeightAndColour()
    {
        Txt plain(QStringLiteral("Hello"));
        QCOMPARE(plain.resolvedColor(), Colors::rgb(Tokens::light.ink));
        Txt bold(QStringLiteral("Hello"), Style::body.weighted(700).inked(&ColorScheme::dangerInk));
        QCOMPARE(bold.style().face, QStringLiteral("Zain-Bold"));
        QCOMPARE(bold.resolvedColor(), Colors::rgb(Tokens::light.dangerInk));
        // The colour is a palette entry, so a theme switch recolours the text.
        Theme::shared()->setDark(true);
        // The same Txt, with no new style set, now answers with the dark ink. So the colour is
        // looked up when it is asked for, not fixed when the Txt is built.
        QCOMPARE(plain.resolvedColor(), Colors::rgb(Tokens::dark.ink));
        // Arabic line heights come with the language, and the text lays itself out again.
        QCOMPARE(plain.style().lineSpacing, 1.4);
        Txt twoLines(QStringLiteral("one two three four"));
        // At 40 pixels the four words wrap onto several lines, so the height depends on line
        // spacing. After setArabic, the same width must give a taller view, since spacing goes
        // from 1.4 to 2.8 as the check above shows.
        const int before = twoLines.heightForWidth(40);
        setArabic(true);
        QCOMPARE(plain.style().lineSpacing, 2.8);
        QVERIFY(twoLines.heightForWidth(40) > before);
    }

    // Twelve words at 10000 pixels fit on one line; at 60 pixels they must need more than three
    // lines' height.
    void longTextWrapsWithTheRolesSpacing()
    {
        Txt t(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"), Style::body);
        const int oneLine = t.heightForWidth(10000);
        const int wrapped = t.heightForWidth(60);
        QVERIFY(wrapped > 3 * oneLine);
        // With at most two lines, the height must stay under two single-line heights plus 4 pixels
        // of slack, even though the text needs more.
        t.setMaximumLines(2);
        QVERIFY(t.heightForWidth(60) < 2 * oneLine + 4);
        // A word longer than the line never widens the view beyond the width it is given.
        Txt word(QStringLiteral("Supercalifragilisticexpialidocious"), Style::body);
        QVERIFY(word.heightForWidth(40) > word.heightForWidth(10000));
    }

    // TextBudget::meter() counts the characters shaped. It is reset so that each count below can
    // be read as a multiple of the text's 27 characters.
    void aTextIsMeasuredOncePerWidthUntilItChanges()
    {
        const QString text = QStringLiteral("one two three four five six");
        Txt t(text);
        TextBudget::meter().reset();
        // Layouts ask again and again while they settle: the text is shaped once a width.
        const int narrow = t.heightForWidth(60);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(t.heightForWidth(60), narrow);
        QCOMPARE(TextBudget::meter().total.load(), text.size());
        // sizeHint shapes at another width, adding a second 27 (54 in all). The later height at 60
        // still adds nothing, so the measure at 60 is kept alongside the hint.
        const QSize hint = t.sizeHint();
        QCOMPARE(t.sizeHint(), hint);
        QCOMPARE(t.heightForWidth(60), narrow);
        QCOMPARE(TextBudget::meter().total.load(), 2 * text.size());
        // Whatever changes the text's shape measures it anew.
        t.setTextStyle(Style::strongBody);
        // A new style changes the text's shape, so this height shapes it again: 81 characters in
        // all.
        const int bold = t.heightForWidth(60);
        QCOMPARE(TextBudget::meter().total.load(), 3 * text.size());
        // Another ink alone only repaints: the kept measures stand.
        t.setTextStyle(Style::strongBody.inked(&ColorScheme::inkMuted));
        QCOMPARE(t.heightForWidth(60), bold);
        QCOMPARE(TextBudget::meter().total.load(), 3 * text.size());
        // A shorter text must give a smaller height at the same width, and so must the full text
        // capped at one line.
        t.setText(QStringLiteral("one"));
        QVERIFY(t.heightForWidth(60) < narrow);
        t.setMaximumLines(1);
        t.setText(text);
        QVERIFY(t.heightForWidth(60) < narrow);
        // Turning to Arabic changes the line spacing, so the next height shapes the text once
        // more. The count is read after the heights above, so only this shaping is added.
        setArabic(true);
        const qsizetype before = TextBudget::meter().total;
        t.heightForWidth(60);
        QCOMPARE(TextBudget::meter().total.load(), before + text.size());
    }

    // A label of people's text is set in its style's font and ink, and another style (a decision
    // made final, a comment grown long) brings both; a theme switch recolours it.
    void userTextTakesItsStyle()
    {
        // Compares what QFontInfo resolves (family, pixel size, weight) rather than QFont
        // equality, leaving the fonts' other attributes out of the comparison.
        const auto sameFace = [](const QFont &a, const QFont &b) {
            const QFontInfo x(a), y(b);
            return x.family() == y.family() && x.pixelSize() == y.pixelSize() && x.weight() == y.weight();
        };
        // A UserText starts in its style's font and the plain ink. Switching to outcomeTitleLg
        // changes the ink to the outcome colour, and strongBody gives a face that no longer
        // matches titleLg.
        UserText t(Style::titleLg);
        t.setUserText(QStringLiteral("Ship it"));
        QVERIFY(sameFace(t.font(), font(Style::titleLg)));
        QCOMPARE(t.palette().color(QPalette::WindowText), Colors::rgb(Tokens::light.ink));
        t.setTextStyle(Style::outcomeTitleLg);
        QCOMPARE(t.textStyle(), Style::outcomeTitleLg);
        QCOMPARE(t.palette().color(QPalette::WindowText), Colors::rgb(Tokens::light.outcome));
        t.setTextStyle(Style::strongBody);
        QVERIFY(sameFace(t.font(), font(Style::strongBody)));
        QVERIFY(!sameFace(t.font(), font(Style::titleLg)));
        // The theme switch recolours the palette entry without a new style being set.
        Theme::shared()->setDark(true);
        QCOMPARE(t.palette().color(QPalette::WindowText), Colors::rgb(Tokens::dark.ink));
    }

    // The shown text is capitalised with full case mapping, where ß becomes the two letters SS,
    // while text() keeps what was given. The overline is 11.5 pixels, in the Bold face and the
    // muted ink.
    void overlineCapitalisesExceptInArabic()
    {
        Overline o(QStringLiteral("Needs you · straße"));
        QCOMPARE(o.shownText(), QStringLiteral("NEEDS YOU · STRASSE"));
        QCOMPARE(o.text(), QStringLiteral("Needs you · straße"));
        QCOMPARE(o.style().size, 11.5);
        QCOMPARE(o.style().face, QStringLiteral("Zain-Bold"));
        QCOMPARE(o.resolvedColor(), Colors::rgb(Tokens::light.inkMuted));
        // In Arabic, the same object shows the text unchanged and its tracking falls to zero, with
        // no setter called on it.
        setArabic(true);
        QCOMPARE(o.shownText(), QStringLiteral("Needs you · straße"));
        QCOMPARE(o.style().tracking, 0.0);
    }

    // A Card with no padding lets its child fill the full 200 by 40, and its size hint adds
    // nothing for the border. With padding 12, the hint is 12 + 10 + 12 = 34.
    void cardPaddingAndBorderStayInside()
    {
        Card card;
        auto *child = new QWidget;
        child->setFixedHeight(40);
        card.addWidget(child);
        card.resize(200, 40);
        card.show();
        QApplication::processEvents();
        QCOMPARE(child->geometry(), QRect(0, 0, 200, 40)); // flush against the border
        QCOMPARE(card.sizeHint().height(), 40); // the border adds nothing
        Card padded({.padding = 12});
        auto *inner = new QWidget;
        inner->setFixedHeight(10);
        padded.addWidget(inner);
        QCOMPARE(padded.sizeHint().height(), 34);
        // Border in line colour on the edge, raised inside.
        const QImage img = card.grab().toImage();
        // The child is a plain QWidget that paints nothing of its own, so the card's border and
        // fill show through at these two pixels.
        QCOMPARE(img.pixelColor(100, 0).rgb(), Colors::rgb(Tokens::light.line).rgb());
        QCOMPARE(img.pixelColor(100, 20).rgb(), Colors::rgb(Tokens::light.raised).rgb());
    }

    void hairlineInsetIsOnTheLeadingSide_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    // With an inset of 12 on a 100-pixel line, left to right leaves columns 0 to 11 empty and
    // draws from 12 on. Right to left mirrors this: it draws up to 87 and leaves 88 to 99 (100 −
    // 12 = 88) empty. The checks probe both ends and both sides of that boundary.
    void hairlineInsetIsOnTheLeadingSide()
    {
        QFETCH(bool, rtl);
        QWidget host;
        host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto *line = new Hairline({.inset = 12}, &host);
        line->setGeometry(0, 0, 100, 1);
        host.resize(100, 1);
        const QImage img = line->grab().toImage();
        const QRgb rule = Colors::rgb(Tokens::light.rule).rgb();
        const int emptyEdge = rtl ? 95 : 5;
        const int drawnEdge = rtl ? 5 : 95;
        QVERIFY(img.pixel(emptyEdge, 0) != rule);
        QCOMPARE(img.pixel(drawnEdge, 0), rule);
        QCOMPARE(img.pixel(rtl ? 87 : 12, 0), rule);
        QVERIFY(img.pixel(rtl ? 88 : 11, 0) != rule);
        QCOMPARE(line->height(), 1);
    }

    // The title sits 4 pixels in from the left, and the trailing button ends 4 in from the right
    // (QRect::right is inclusive, so 400 − 4 − 1 = 395). The body starts 10 pixels below the lower
    // of the two; the + 1 turns the inclusive bottom into the next free row.
    void pageSectionHeaderHoldsTitleAndTrailing()
    {
        auto *trailing
            = new TarnuButton(QStringLiteral("All"), TarnuButton::Kind::quiet, TarnuButton::Size::compact);
        auto *body = new QWidget;
        body->setFixedHeight(30);
        PageSection s(QStringLiteral("Spaces"), trailing, body);
        s.resize(400, 200);
        s.show();
        QApplication::processEvents();
        QCOMPARE(s.titleLabel()->geometry().left(), 4);
        QCOMPARE(trailing->geometry().right(), 400 - 4 - 1);
        QCOMPARE(body->geometry().top(),
            std::max(s.titleLabel()->geometry().bottom(), trailing->geometry().bottom()) + 1 + 10);
    }

    // A Page given only a title has no eyebrow label. At 1200 wide, the column is 760 + 64 = 824
    // wide and centred. Its left is (1200 − 824) / 2 = 188, and QRect::center gives 188 + 823 / 2
    // = 599, which the expression yields as 600 − 1 for an even width.
    void pageCentresAColumnOfAtMost760()
    {
        Page page(QStringLiteral("Inbox"));
        QVERIFY(page.eyebrowLabel() == nullptr);
        auto *content = new QWidget;
        content->setMinimumHeight(50);
        page.setContent(content);
        page.resize(1200, 600);
        page.show();
        QApplication::processEvents();
        const QRect column = PageProbe::column(&page)->geometry();
        QCOMPARE(column.width(), 760 + 64);
        QCOMPARE(column.center().x(), 600 - 1 + (column.width() % 2 ? 1 : 0));
        QCOMPARE(content->geometry().width(), 760);
        QVERIFY(page.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
        // At 500 wide, the 760 cap no longer binds, and the content takes the page width less the
        // same 64.
        page.resize(500, 600);
        QApplication::processEvents();
        QCOMPARE(content->geometry().width(), 500 - 64);
    }

    // Mapping (0, height) of each widget gives the row just under it in page coordinates. Equal
    // values mean the title's bottom lines up with the bottom of the 90-pixel actions, which are
    // taller than the title.
    void pageTitleSitsOnTheBottomLineOfTallActions()
    {
        auto *actions = new QWidget;
        actions->setFixedSize(120, 90);
        Page page(QStringLiteral("Inbox"), std::nullopt, actions);
        page.resize(900, 600);
        page.show();
        QApplication::processEvents();
        const QRect title = page.titleLabel()->geometry();
        QVERIFY(title.height() < actions->height());
        QCOMPARE(page.titleLabel()->mapTo(&page, QPoint(0, title.height())).y(),
            actions->mapTo(&page, QPoint(0, actions->height())).y());
    }

    // A user's text drawn inside the interface of the other direction looks exactly as the same
    // text drawn as its own language's interface text, moved to the interface's leading edge:
    // "Ready to launch?" keeps its question mark at the end in Arabic, and a long Arabic name in
    // English is cut at its own end (its left), not at its first word.
    void userTextIsShapedInItsOwnDirectionAtTheInterfacesEdge_data()
    {
        QTest::addColumn<bool>("arabicInterface");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::newRow("English text in Arabic") << true << QStringLiteral("Ready to launch?") << 0;
        QTest::newRow("Arabic name in English") << false << QStringLiteral("أفكار التسويق!") << 0;
        QTest::newRow("long Arabic name elided in English")
            << false << QStringLiteral("أفكار التسويق للربع القادم من السنة المالية الجديدة") << 1;
        QTest::newRow("long English title elided in Arabic")
            << true << QStringLiteral("Quarterly marketing ideas for the coming financial year") << 1;
    }
    // draw builds a 160-pixel Txt in a parent of the given direction, either as user text or as
    // interface text aligned to its trailing edge, and returns the grabbed image. The parent, and
    // the Txt with it, is destroyed when the lambda returns.
    void userTextIsShapedInItsOwnDirectionAtTheInterfacesEdge()
    {
        QFETCH(bool, arabicInterface);
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        const Qt::LayoutDirection ui = arabicInterface ? Qt::RightToLeft : Qt::LeftToRight;
        const Qt::LayoutDirection own = arabicInterface ? Qt::LeftToRight : Qt::RightToLeft;
        const auto draw = [&](Qt::LayoutDirection parentDirection, bool user) {
            QWidget parent;
            parent.setLayoutDirection(parentDirection);
            auto *t = new Txt(QString(), Style::body, &parent);
            if (user) {
                t->setUserText(text);
            } else {
                t->setText(text);
                // The interface's leading edge, seen from the text's own direction.
                t->setAlignment(Qt::AlignTrailing);
            }
            t->setMaximumLines(maxLines);
            t->setGeometry(0, 0, 160, t->heightForWidth(160));
            return t->grab().toImage();
        };
        // The user text in the interface's direction must match, pixel for pixel, the plain text
        // laid out in its own direction.
        const QImage user = draw(ui, true);
        QCOMPARE(user, draw(own, false));
        // And it is not what the interface's direction would make of it.
        QVERIFY(user != draw(ui, false));
    }

    // People's text breaks inside a word that does not fit its line (three hundred letters, a
    // pasted address, a long Arabic word), in either interface, rather than running past the
    // edge where nothing shows it; the height measured is the height drawn.
    void peoplesTextWrapsInsideAWordThatDoesNotFit_data()
    {
        // Each text is too long for one line unless a word is broken: 300 Latin letters, an
        // address of 20 + 180 characters after "See ", and a 250-letter Arabic run. Each is tried
        // in both languages, both as a UserText label and as a Txt, 12 rows in all.
        QTest::addColumn<bool>("arabicInterface");
        QTest::addColumn<bool>("label");
        QTest::addColumn<QString>("text");
        const QString letters = QStringLiteral("abcdefghij").repeated(30);
        const QString address
            = QStringLiteral("https://example.org/") + QStringLiteral("maps/river-stalls-").repeated(10);
        const QString arabic = QStringLiteral("كتابة").repeated(50);
        for (const bool ar : {false, true}) {
            for (const bool label : {true, false}) {
                const QString where
                    = QLatin1String(label ? "label" : "txt") + QLatin1String(ar ? ", ar" : ", en");
                QTest::newRow(qPrintable(QStringLiteral("300 letters, ") + where)) << ar << label << letters;
                QTest::newRow(qPrintable(QStringLiteral("address after a word, ") + where))
                    << ar << label << (QStringLiteral("See ") + address);
                QTest::newRow(qPrintable(QStringLiteral("Arabic word, ") + where)) << ar << label << arabic;
            }
        }
    }
    void peoplesTextWrapsInsideAWordThatDoesNotFit()
    {
        QFETCH(bool, arabicInterface);
        QFETCH(bool, label);
        QFETCH(QString, text);
        setArabic(arabicInterface);
        QWidget parent;
        parent.setLayoutDirection(arabicInterface ? Qt::RightToLeft : Qt::LeftToRight);
        QWidget *view = nullptr;
        if (label) {
            // As a comment shows it: selectable.
            auto *t = new UserText(Style::body, &parent);
            t->setUserText(text);
            view = t;
        } else {
            auto *t = new Txt(QString(), Style::body, &parent);
            t->setUserText(text);
            view = t;
        }
        constexpr int kWidth = 240;
        // At 240 pixels, a height of more than four lines can only come from breaking inside the
        // long word.
        const int height = view->heightForWidth(kWidth);
        const qreal line = QFontMetricsF(view->font()).lineSpacing();
        QVERIFY2(height > 4 * line, qPrintable(QStringLiteral("%1 high").arg(height)));
        view->setGeometry(0, 0, kWidth, height);
        parent.resize(kWidth, height);
        const QImage drawn = view->grab().toImage();
        // The ink reaches the last line measured, and every line fills most of the width.
        int lowest = -1;
        int lines = 0;
        bool inked = false;
        // Scans each pixel row for dark, mostly opaque ink (alpha above 128, grey below 110). A
        // row with ink right after one without starts a new counted line, and the lowest inked row
        // is kept.
        for (int y = 0; y < drawn.height(); ++y) {
            bool any = false;
            for (int x = 0; x < drawn.width() && !any; ++x) {
                const QRgb px = drawn.pixel(x, y);
                any = qAlpha(px) > 128 && qGray(px) < 110;
            }
            if (any)
                lowest = y;
            if (any && !inked)
                ++lines;
            inked = any;
        }
        // The last ink must lie within one and a half lines of the measured height, so the height
        // asked for and the text drawn agree.
        QVERIFY2(lowest > height - 1.5 * line,
            qPrintable(QStringLiteral("ink ends at %1 of %2").arg(lowest).arg(height)));
        QVERIFY(lines >= 4);
    }

    // A text measured before a change answers as a text that was never measured: its kept heights
    // and hints follow its text, style, direction, margins, bounds and width.
    void userTextMeasuresFollowWhatChanged_data()
    {
        // Eleven changes, each applied to a label measured beforehand and to one never measured.
        // Stale kept measures would show up as a difference between the two.
        QTest::addColumn<QString>("change");
        for (const char *change : {"text", "long word", "style", "interface turned", "Arabic text", "margins",
                 "minimum width", "maximum width", "resized", "alignment", "not selectable"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void userTextMeasuresFollowWhatChanged()
    {
        QFETCH(QString, change);
        const QString first = QStringLiteral("A comment that takes a second line when the column is narrow.");
        // Both labels start the same: the same text in the body style, at 260 by 40.
        const auto make = [&](QWidget *parent) {
            auto *t = new UserText(Style::body, parent);
            t->setUserText(first);
            t->resize(260, 40);
            return t;
        };
        const auto apply = [&](QWidget *parent, UserText *t) {
            if (change == QLatin1String("text"))
                t->setUserText(QStringLiteral("Short"));
            else if (change == QLatin1String("long word"))
                t->setUserText(QStringLiteral("See https://example.com/") + QString(60, QLatin1Char('a')));
            else if (change == QLatin1String("style"))
                t->setTextStyle(Style::titleLg);
            else if (change == QLatin1String("interface turned"))
                parent->setLayoutDirection(Qt::RightToLeft);
            else if (change == QLatin1String("Arabic text"))
                t->setUserText(QStringLiteral("خطة الإطلاق للربع القادم مع فريق التصميم والهندسة"));
            else if (change == QLatin1String("margins"))
                t->setContentsMargins(12, 4, 30, 6);
            else if (change == QLatin1String("minimum width"))
                t->setMinimumWidth(400);
            else if (change == QLatin1String("maximum width"))
                t->setMaximumWidth(90);
            else if (change == QLatin1String("resized"))
                t->resize(120, 40);
            else if (change == QLatin1String("alignment"))
                t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            else if (change == QLatin1String("not selectable"))
                t->setTextInteractionFlags(Qt::NoTextInteraction);
        };
        // QLabel keeps its own hints through a new minimum width or interaction: only the heights
        // are compared there.
        const bool hints
            = change != QLatin1String("minimum width") && change != QLatin1String("not selectable");
        // Heights at five widths, from 1 pixel to twice the starting width, plus the hints where
        // they are compared.
        const auto measures = [hints](UserText *t) {
            QList<int> out;
            for (const int width : {1, 90, 180, 260, 520})
                out << t->heightForWidth(width);
            if (hints) {
                out << t->sizeHint().width() << t->sizeHint().height() << t->minimumSizeHint().width()
                    << t->minimumSizeHint().height();
            }
            return out;
        };
        // Each label gets its own parent, so the "interface turned" change reaches a label only
        // through its own apply call.
        QWidget parentA, parentB;
        UserText *measured = make(&parentA);
        const QList<int> before = measures(measured);
        // Measuring twice gives the same answer, so measuring does not itself change what is
        // measured.
        QCOMPARE(measures(measured), before);
        apply(&parentA, measured);
        UserText *fresh = make(&parentB);
        apply(&parentB, fresh);
        QCOMPARE(measures(measured), measures(fresh));
        // And what is drawn at the text's own width.
        measured->resize(fresh->size());
        QCOMPARE(measured->grab().toImage(), fresh->grab().toImage());
    }

    // An elided user text never spills past its room, also where a cut Arabic word takes its
    // wider final form.
    void elidedUserTextFitsItsRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin then Arabic") << QStringLiteral("Idea archive · أرشيف الأفكار");
        QTest::newRow("Arabic") << QStringLiteral("أفكار التسويق للربع القادم من السنة");
        QTest::newRow("Latin") << QStringLiteral("Quarterly marketing ideas for next year");
    }
    // For each language's strongBody font, the room grows from 30 pixels in 1.5-pixel steps until
    // the whole text would fit. At every step, the elided text must fit and be a prefix of the
    // text followed by the ellipsis.
    void elidedUserTextFitsItsRoom()
    {
        QFETCH(QString, text);
        for (bool arabic : {false, true}) {
            const QFontMetricsF fm(typeStyle(Style::strongBody, arabic).font);
            for (qreal room = 30; room < fm.horizontalAdvance(text); room += 1.5) {
                const QString shown = UserTexts::elided(text, fm, room);
                QVERIFY2(fm.horizontalAdvance(shown) <= room,
                    qPrintable(QStringLiteral("%1 in %2").arg(shown).arg(room)));
                // Cut at the text's own end: its start kept, the ellipsis after the last kept letter
                // (a joiner may keep a cut Arabic letter in its joining form).
                QString kept = shown;
                // The two character codes are the zero width joiner (U+200D), removed before the
                // prefix check, and the horizontal ellipsis (U+2026), which chopped(1) drops.
                kept.remove(QChar(0x200D));
                QVERIFY2(kept.endsWith(QChar(0x2026)) && text.startsWith(kept.chopped(1)),
                    qPrintable(QStringLiteral("%1 in %2").arg(shown).arg(room)));
            }
        }
    }

    // The direction follows the words only while they are user text. Three Arabic letters set as
    // user text read right to left; the same letters set with setText take the interface's
    // direction, left to right in English.
    void userTextMarksStayAcrossSetText()
    {
        Txt t;
        t.setUserText(QStringLiteral("خطة"));
        QVERIFY(t.isUserText());
        QCOMPARE(t.textDirection(), Qt::RightToLeft);
        // The same words set again as the client's own text are laid out as the interface's.
        t.setText(QStringLiteral("خطة"));
        QVERIFY(!t.isUserText());
        QCOMPARE(t.textDirection(), Qt::LeftToRight);
    }

    // The Page's last argument runs when the page is pressed, and here it moves the router to the
    // sidebar pane. The router is put on another pane before each press so the move can be seen.
    void pressingAnywhereOnThePageFocusesTheSidebarAndStillClicks()
    {
        auto *button
            = new TarnuButton(QStringLiteral("Go"), TarnuButton::Kind::primary, TarnuButton::Size::regular);
        int clicks = 0;
        connect(button, &QAbstractButton::clicked, this, [&] { ++clicks; });
        Page page(QStringLiteral("Today"), QStringLiteral("Monday"), button, nullptr, nullptr,
            [] { Router::shared()->setPane(Pane::sidebar); });
        QVERIFY(page.eyebrowLabel() != nullptr);
        page.resize(900, 600);
        page.show();
        QApplication::processEvents();
        Router::shared()->setPane(Pane::ideas);
        // On empty page space.
        QTest::mousePress(page.viewport(), Qt::LeftButton, {}, QPoint(10, 500));
        QCOMPARE(Router::shared()->pane(), Pane::sidebar);
        QTest::mouseRelease(page.viewport(), Qt::LeftButton, {}, QPoint(10, 500));
        // On a button: the pane moves at the press, and the button still acts on the release.
        Router::shared()->setPane(Pane::content);
        std::optional<Pane> paneAtClick;
        connect(button, &QAbstractButton::clicked, this, [&] { paneAtClick = Router::shared()->pane(); });
        // Two slots see the click. The first, connected earlier, brings clicks to 1; the second
        // records the pane at that moment, which is already the sidebar.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(clicks, 1);
        QCOMPARE(paneAtClick, std::optional<Pane>(Pane::sidebar));
        // Presses elsewhere are not the page's business.
        QWidget other;
        other.show();
        Router::shared()->setPane(Pane::ideas);
        QTest::mouseClick(&other, Qt::LeftButton);
        QCOMPARE(Router::shared()->pane(), Pane::ideas);
    }
};

QTEST_MAIN(TextTest)
#include "tst_text.moc"
