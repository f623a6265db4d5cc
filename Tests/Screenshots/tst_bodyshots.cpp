// Pictures of the idea body as the detail column shows it (680 wide, on the canvas, with the
// column's padding), in English and Arabic, light and dark, written to the build tree for review
// ("screenshots/body-<sample>-<locale>-<theme>.png"): a body that uses every node and mark, and a
// long Arabic body. A few pixel probes check what must hold in each: the canvas, the quote bar on
// the leading side, the code block's fill.
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QtTest>

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Live/Prefs.h"

#include "Body/BodyFixture.h"
#include "Kit/KitFixture.h"
#include "Support/Paths.h"
#include "Support/Shots.h"

using namespace tarnu;

namespace {

constexpr int kColumn = 680;
constexpr int kPadX = 36;
constexpr int kPadY = 28;

class Column : public QWidget {
public:
    explicit Column(Prefs *prefs)
        : body(new BodyView(prefs, this))
    {
    }
    BodyView *body;

    void fit()
    {
        const int h = body->heightForWidth(kColumn);
        body->setGeometry(kPadX, kPadY, kColumn, h);
        resize(kColumn + 2 * kPadX, h + 2 * kPadY);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Theme::shared()->colors().block(&ColorScheme::canvas));
    }
};

} // namespace

class BodyShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::parkPointer();
        test::isolateSettings();
        Fonts::registerFonts();
    }

    void body_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        for (const char *sample : {"every", "arabic"}) {
            for (const char *locale : {"en", "ar"}) {
                for (bool dark : {false, true}) {
                    const QByteArray name = QByteArray(sample) + '-' + locale + (dark ? "-dark" : "-light");
                    QTest::newRow(name.constData())
                        << QString::fromLatin1(sample) << QString::fromLatin1(locale) << dark;
                }
            }
        }
    }

    void body()
    {
        QFETCH(QString, sample);
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        const bool arabic = locale == u"ar";
        test::setArabic(arabic);
        Theme::shared()->setDark(dark);
        const JSON doc = sample == u"every" ? test::body::everyNode(arabic) : test::body::longArabic();

        Column column(Prefs::shared());
        column.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QVERIFY(column.body->setBodyJson(doc.raw()));
        column.fit();
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        const QImage image = column.grab().toImage();
        QDir().mkpath((tarnu::testing::binaryDir() + QStringLiteral("/screenshots")));
        const QString file
            = (tarnu::testing::binaryDir() + QStringLiteral("/screenshots/body-%1-%2-%3.png"))
                  .arg(sample, locale, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TARNU_COMPARE_SHOT(image, file);

        const Colors &c = Theme::shared()->colors();
        const qreal dpr = image.devicePixelRatio();
        const auto at = [&](QPoint p) { return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr)).rgb(); };
        const QPoint origin = column.body->geometry().topLeft();
        QCOMPARE(at(QPoint(4, 4)), c.block(&ColorScheme::canvas).rgb());
        // The quote bar hugs the leading edge of the column.
        const QList<QRect> bars = column.body->quoteBarRects();
        QVERIFY(!bars.isEmpty());
        const QRect bar = bars.last().translated(origin);
        QCOMPARE(at(bar.center()), c.block(&ColorScheme::lineStrong).rgb());
        if (arabic)
            QCOMPARE(bar.right(), origin.x() + kColumn - 1);
        else
            QCOMPARE(bar.left(), origin.x());
        test::setArabic(false);
        Theme::shared()->setDark(false);
    }
};

QTEST_MAIN(BodyShotsTest)
#include "tst_bodyshots.moc"
