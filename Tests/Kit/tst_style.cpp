// The style layer as the screens see it: a drawn corner takes its radius from the radius tokens,
// and a named text style's font and measures follow its size, weight and face. Expected values
// come from the tokens and the style table, so changing a token must change what is drawn.
#include <QtTest>

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <QScopeGuard>

#include <functional>
#include <memory>

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Overlay/OverlayText.h"
#include "Tarnu/Paint/Shapes.h"

#include "KitFixture.h"

using namespace tarnu;

Q_DECLARE_METATYPE(TextStyle)

namespace {

using Maker = std::function<std::unique_ptr<QWidget>()>;

const QColor kGround(255, 0, 255);

// What `w` paints over a magenta ground, at 1× so that pixels are points.
QImage drawn(QWidget &w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(kGround);
    w.render(&img, {}, {}, QWidget::DrawChildren);
    return img;
}

// The painted pixels' bounding box, and how many pixels of its top-left `side` × `side` square
// are painted.
QRect paintedBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != kGround)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}
int paintedInCorner(const QImage &img, const QRect &box, int side)
{
    int n = 0;
    for (int y = box.top(); y < box.top() + side; ++y) {
        for (int x = box.left(); x < box.left() + side; ++x)
            n += img.pixelColor(x, y) != kGround ? 1 : 0;
    }
    return n;
}

// The corner radius among the tokens whose shape, filled in the same box, covers the corner most
// like the widget does.
double nearestRadius(const QImage &img)
{
    const QRect box = paintedBox(img);
    const int side = int(Tokens::Radius::room);
    const int seen = paintedInCorner(img, box, side);
    double best = -1;
    int bestDiff = std::numeric_limits<int>::max();
    for (double r : {Tokens::Radius::xs, Tokens::Radius::sm, Tokens::Radius::md, Tokens::Radius::lg,
             Tokens::Radius::xl, Tokens::Radius::frame}) {
        QImage ref(img.size(), QImage::Format_ARGB32_Premultiplied);
        ref.fill(kGround);
        QPainter p(&ref);
        Paint::fillContinuous(p, QRectF(box), r, Qt::black);
        p.end();
        const int diff = std::abs(paintedInCorner(ref, box, side) - seen);
        if (diff < bestDiff) {
            bestDiff = diff;
            best = r;
        }
    }
    return best;
}

} // namespace

class StyleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        test::setArabic(false);
        Fonts::registerFonts();
    }
    void cleanup() { test::setArabic(false); }

    void cornersFollowTheRadiusTokens_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<double>("radius");
        QTest::newRow("card") << Maker([] { return std::make_unique<Card>(); }) << Tokens::Radius::xl;
        QTest::newRow("field") << Maker([] {
            return std::make_unique<TarnuField>(
                QString(), TarnuField::Options {.height = 36}, FocusLink::none());
        }) << Tokens::Radius::md;
    }
    void cornersFollowTheRadiusTokens()
    {
        QFETCH(Maker, make);
        QFETCH(double, radius);
        const std::unique_ptr<QWidget> w = make();
        w->resize(240, 120);
        QCOMPARE(nearestRadius(drawn(*w)), radius);
    }

    void stylesMeasureAsTheyAreSet_data()
    {
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<QString>("face");
        QTest::newRow("body") << Style::body << "Zain-Regular";
        QTest::newRow("muted caption") << Style::mutedCaption << "Zain-Regular";
        QTest::newRow("muted caption bold") << Style::mutedCaptionBold << "Zain-Bold";
        QTest::newRow("overline") << Style::overline << "Zain-Bold";
        QTest::newRow("row title") << Style::rowTitle << "Zain-Regular";
        QTest::newRow("row title strong") << Style::rowTitleStrong << "Zain-Bold";
        QTest::newRow("row number") << Style::rowNumber << "Zain-Bold";
        QTest::newRow("search pill") << Style::searchPill << "Zain-Regular";
        QTest::newRow("top bar title") << Style::topBarTitle << "Zain-Bold";
        QTest::newRow("timer count") << Style::timerCount << "Zain-ExtraBold";
        QTest::newRow("key hint") << Style::keyHint << QString();
        QTest::newRow("key chip") << Style::keyChip << QString();
    }
    void stylesMeasureAsTheyAreSet()
    {
        QFETCH(TextStyle, style);
        QFETCH(QString, face);
        const QFont f = font(style);
        // The size: Qt draws whole pixel sizes, so a fractional one lands on a neighbour.
        QVERIFY2(std::abs(QRawFont::fromFont(f).pixelSize() - style.pixelSize()) <= 0.5,
            qPrintable(QString::number(QRawFont::fromFont(f).pixelSize())));
        QCOMPARE(typeStyle(style).face, face);
        QCOMPARE(QFontInfo(f).weight(), style.type.weight);
        QCOMPARE(metrics(style).height(), QFontMetricsF(f).height());
        // Larger, and the measures grow with it.
        const TextStyle larger = style.sized(style.pixelSize() + 6);
        QVERIFY(metrics(larger).height() > metrics(style).height());
        QVERIFY(
            metrics(larger).horizontalAdvance(u"Ready"_qs) > metrics(style).horizontalAdvance(u"Ready"_qs));
    }

    // The views that set text take the font and the measures of the style they are given.
    void textViewsUseTheirStyle_data()
    {
        QTest::addColumn<TextStyle>("style");
        QTest::newRow("muted caption") << Style::mutedCaption;
        QTest::newRow("faint caption") << Style::faintCaption;
        QTest::newRow("row title") << Style::rowTitleStrong;
        QTest::newRow("title") << Style::title.inked(&ColorScheme::ink2);
    }
    void textViewsUseTheirStyle()
    {
        QFETCH(TextStyle, style);
        Txt t(u"Ready to launch"_qs, style);
        QCOMPARE(t.style().font, font(style));
        QCOMPARE(t.resolvedColor(), Theme::shared()->colors().block(style.ink));
        // Its measures follow the style's size.
        Txt larger(t.text(), style.sized(style.pixelSize() + 6));
        QVERIFY(larger.sizeHint().height() > t.sizeHint().height());
        QVERIFY(larger.sizeHint().width() > t.sizeHint().width());
        QCOMPARE(larger.style().font, font(style.sized(style.pixelSize() + 6)));
    }

    // Key hints, wherever they are drawn, are the key-hint style.
    void keyHintsAreOneStyle()
    {
        KeyHint hint(u"Ctrl+K"_qs);
        QCOMPARE(hint.textFont(), font(Style::keyHint));
        QCOMPARE(hint.textColor(), Theme::shared()->colors().block(Style::keyHint.ink));
        const QFontMetricsF m = metrics(Style::keyHint);
        QCOMPARE(OverlayText::hintSize(hint),
            QSizeF(std::ceil(m.horizontalAdvance(hint.shownText())), std::ceil(m.height())));
    }

    // A style's font and measures are made once; key hints, set in the desktop's font, still follow
    // that font when the desktop changes it.
    void keyHintsFollowTheDesktopFont()
    {
        const QFont desktop = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
        KeyHint hint(u"Ctrl+Shift+K"_qs);
        const QString keys = hint.shownText();
        const double before = metrics(Style::keyHint).horizontalAdvance(keys);
        const QSizeF sizeBefore = OverlayText::hintSize(hint);

        QFont spaced = desktop;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        QApplication::setFont(spaced);
        QCOMPARE(font(Style::keyHint).letterSpacing(), 4.0);
        const double after = metrics(Style::keyHint).horizontalAdvance(keys);
        QVERIFY2(after >= before + 4 * (keys.size() - 1),
            qPrintable(QStringLiteral("%1 → %2").arg(before).arg(after)));
        QCOMPARE(after, QFontMetricsF(font(Style::keyHint)).horizontalAdvance(keys));
        QVERIFY(OverlayText::hintSize(hint).width() > sizeBefore.width());
    }
};

QTEST_MAIN(StyleTest)
#include "tst_style.moc"
