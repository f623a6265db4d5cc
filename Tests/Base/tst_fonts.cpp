// The bundled Zain faces: one family, four distinct weights, each covering Arabic and Latin itself.
#include <QtTest>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <set>

#include "Support/Paths.h"
#include "Tarnu/Base/Resources.h"
#include "Tarnu/Base/Theme.h"

using namespace tarnu;

namespace {

// Two samples, one per script, each also holding punctuation and spaces, so shaping covers more
// than letters.
const QString kArabic = QStringLiteral(u"مرحبا بالعالم، هذه فكرة جديدة");
const QString kLatin = QStringLiteral("Hello, world! Ideas 0123456789");

// One bundled face: the name given to Fonts::face, the QFont weight it must resolve to, and the
// style name the font database must report for it.
struct Face {
    const char *name;
    int weight;
    const char *style;
};

// Four rows with four different weights; weightsHaveDistinctOutlines expects exactly as many
// distinct widths as there are rows.
constexpr Face kFaces[] = {
    {"Zain-Regular", 400, "Regular"},
    {"Zain-Bold", 700, "Bold"},
    {"Zain-ExtraBold", 800, "ExtraBold"},
    {"Zain-Black", 900, "Black"},
};

// Lays the text out as one line and returns its glyph runs, whose raw fonts show which face
// actually drew each piece.
QList<QGlyphRun> shape(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Right-to-left text such as the Arabic sample is shaped as RTL, which Arabic joining relies
    // on.
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width of 100000 keeps any sample on a single line, so every glyph lands in this one line's
    // runs.
    line.setLineWidth(100000);
    layout.endLayout();
    return layout.glyphRuns();
}

} // namespace

class FontsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // TARNU_RESOURCES may name another build of the fonts to check.
        if (!qEnvironmentVariableIsSet("TARNU_RESOURCES"))
            qputenv("TARNU_RESOURCES",
                QString(tarnu::testing::sourceDir() + QStringLiteral("/resources")).toUtf8());
        QVERIFY2(
            QFile::exists(Resources::path(u"Fonts/zain-black.ttf")), "run scripts/setup to build the fonts");
        // Zain must not be registered yet, so the later checks see the bundled files and not a
        // copy already installed on the machine.
        QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Zain")));
        Fonts::registerFonts();
    }

    void oneFamilyWithFourStyles()
    {
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Zain")));
        const QStringList styles = QFontDatabase::styles(QStringLiteral("Zain"));
        // Exactly as many styles as faces, so no extra style appears.
        QCOMPARE(styles.size(), qsizetype(std::size(kFaces)));
        for (const Face &f : kFaces)
            QVERIFY2(styles.contains(QLatin1String(f.style)), qPrintable(styles.join(u',')));
    }

    void eachWeightResolvesToItsOwnFace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("style");
        for (const Face &f : kFaces)
            QTest::newRow(f.name) << QString::fromLatin1(f.name) << f.weight << QString::fromLatin1(f.style);
    }
    void eachWeightResolvesToItsOwnFace()
    {
        QFETCH(QString, name);
        QFETCH(int, weight);
        QFETCH(QString, style);

        // Through the face helper and through a plain family + weight request alike.
        QFont plain(QStringLiteral("Zain"));
        plain.setPixelSize(20);
        plain.setWeight(QFont::Weight(weight));
        // The same checks run on the helper's font and on a plain family-plus-weight request, so
        // both paths must land on the same face.
        for (const QFont &font : {Fonts::face(name, 20), plain}) {
            const QFontInfo info(font);
            QCOMPARE(info.family(), QStringLiteral("Zain"));
            QCOMPARE(info.styleName(), style);
            QCOMPARE(info.weight(), weight);
            const QRawFont raw = QRawFont::fromFont(font);
            QVERIFY(raw.isValid());
            QCOMPARE(raw.familyName(), QStringLiteral("Zain"));
            QCOMPARE(raw.styleName(), style);
        }
    }

    // Four weights are four files, not one face emboldened: the glyph outlines differ.
    void weightsHaveDistinctOutlines()
    {
        // A set keeps only distinct widths. If two weights shared one outline, their widths of "W"
        // would collapse and the count would fall below 4.
        std::set<qreal> widths;
        for (const Face &f : kFaces) {
            const QRawFont raw = QRawFont::fromFont(Fonts::face(QString::fromLatin1(f.name), 40));
            const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("W"));
            QCOMPARE(glyphs.size(), 1);
            widths.insert(raw.pathForGlyph(glyphs.first()).boundingRect().width());
        }
        QCOMPARE(widths.size(), size_t(4));
    }

    // Shaping must pick the Zain face for both scripts; a fallback (DejaVu has Arabic) would draw
    // just as legibly, so look at the fonts the glyph runs were made with.
    void shapesArabicAndLatinWithZainItself_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("text");
        for (const Face &f : kFaces) {
            QTest::addRow("%s arabic", f.name)
                << QString::fromLatin1(f.name) << QString::fromLatin1(f.style) << kArabic;
            QTest::addRow("%s latin", f.name)
                << QString::fromLatin1(f.name) << QString::fromLatin1(f.style) << kLatin;
        }
    }
    void shapesArabicAndLatinWithZainItself()
    {
        QFETCH(QString, name);
        QFETCH(QString, style);
        QFETCH(QString, text);
        const QList<QGlyphRun> runs = shape(text, Fonts::face(name, 18));
        // An empty run list would let the loop below pass without checking anything.
        QVERIFY(!runs.isEmpty());
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : runs) {
            QCOMPARE(run.rawFont().familyName(), QStringLiteral("Zain"));
            QCOMPARE(run.rawFont().styleName(), style);
            for (quint32 g : run.glyphIndexes())
                QVERIFY2(g != 0, "a character fell on the missing-glyph box");
            glyphs += run.glyphIndexes().size();
        }
        QVERIFY(glyphs > 0);
    }

    // The Arabic letters join: shaping yields contextual forms, so an isolated letter and the
    // same letter inside a word get different glyphs.
    void arabicLettersJoin()
    {
        const QFont font = Fonts::face(u"Zain-Regular", 18);
        const QList<QGlyphRun> isolated = shape(QStringLiteral(u"ب"), font);
        const QList<QGlyphRun> joined = shape(QStringLiteral(u"ببب"), font);
        QCOMPARE(isolated.size(), 1);
        QCOMPARE(joined.size(), 1);
        const QList<quint32> joinedGlyphs = joined.first().glyphIndexes();
        QCOMPARE(joinedGlyphs.size(), 3);
        // None of the three joined glyphs may equal the isolated form, so the shaper chose
        // contextual forms for the letter.
        QVERIFY(!joinedGlyphs.contains(isolated.first().glyphIndexes().first()));
    }

    void unknownFaceFallsBack()
    {
        // Zain-Medium is not one of the four faces, so the request is not for Zain and another
        // family answers it.
        const QFontInfo info(Fonts::face(u"Zain-Medium", 15));
        QVERIFY(info.family() != QStringLiteral("Zain"));
    }
};

// QTEST_MAIN builds a GUI application, which the font database and text layout need.
QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
