// A block card's header at every width a card can have: the kind label and the age always read
// whole on one line, and the author's name gives way first, elided at its own end, then left out.
#include <QDateTime>
#include <QtTest>

#include "Kit/KitFixture.h"
#include "Support/BlockCardProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/BlockLook.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"

using namespace tarnu;
using BlockLook::HeaderParts;
using BlockLook::HeaderWidths;

// Checks how a block card's header shares its width, first as plain arithmetic and then on real
// cards. BlockLook::divideHeader and headerMinimum are fed fixed part widths, and the widths they
// return are compared row by row. A BlockCard is built from a made-up record and laid out in a
// host widget at several widths, in English and in Arabic. BlockCardProbe then reaches the kind
// label, age, author name and menu button to check their sizes, bounds and order. The metatype
// declarations let HeaderParts and HeaderWidths travel as data columns, which each _data slot
// fills and its slot fetches.
Q_DECLARE_METATYPE(BlockLook::HeaderParts)
Q_DECLARE_METATYPE(BlockLook::HeaderWidths)

namespace {

// Builds the smallest record a card takes: a fixed id and author id, the given type and author
// name, an empty content object, and a creation time ageMs before the wall clock's current time.
// For example, ageMs = kDay makes the card one day old at the moment the record is made.
JSON block(const QString &type, const QString &author, qint64 ageMs)
{
    // The creation time comes from the real clock, not a stepped one, and is stored as a JSON
    // number in milliseconds since the epoch.
    const double created = double(QDateTime::currentMSecsSinceEpoch() - ageMs);
    return JSON(QList<JSON::Member> {{QStringLiteral("_id"), JSON(QStringLiteral("b1"))},
        {QStringLiteral("type"), JSON(type)}, {QStringLiteral("authorId"), JSON(QStringLiteral("u2"))},
        {QStringLiteral("authorName"), JSON(author)}, {QStringLiteral("_creationTime"), JSON(created)},
        {QStringLiteral("content"), JSON(QList<JSON::Member> {})}});
}

// 24 × 60 × 60 × 1000 = 86 400 000 ms, well inside qint64.
constexpr qint64 kDay = 24 * 60 * 60 * 1000;

} // namespace

class BlockHeaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every case: settings are isolated, the application's fonts are registered
    // so text is measured with them, and motion is put in stepped mode.
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    // Runs after each case, so a row that switched the copy to Arabic leaves English for the next
    // row.
    void cleanup() { test::setArabic(false); }

    // The division itself. Around the name go 7 (dot) + 8 + label + 8 + time + 8 + 24 (menu), and
    // the byline's 16 (avatar) + 8 + 8 + separator + 8.
    void divide_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<HeaderParts>("parts");
        QTest::addColumn<HeaderWidths>("expected");
        // Shared by most rows. The byline's 44 around the name is 16 + 8 + 8 + the separator's 4 +
        // 8.
        const HeaderParts parts {.label = 90, .author = 80, .separator = 4, .time = 50};
        // 7+8+90+8+50+8+24 = 195 for the label and the age; the byline takes 44 around the name.
        QTest::newRow("room for everything") << qreal(500) << parts << HeaderWidths {90, 80, 50, true};
        // 195 + 44 + 80 = 319 is exactly the sum of every part, so the full 80 of the name fits
        // and the byline stays.
        QTest::newRow("exactly enough") << qreal(195 + 44 + 80) << parts << HeaderWidths {90, 80, 50, true};
        // At 289 only 50 is left once the label, the age and the byline's 44 are placed, so the
        // name is cut from 80 to 50.
        QTest::newRow("the name is elided")
            << qreal(195 + 44 + 50) << parts << HeaderWidths {90, 50, 50, true};
        // At the smallest width the name may take, the byline still shows, with the name at
        // kHeaderMinAuthor.
        QTest::newRow("a few letters left") << qreal(195 + 44 + BlockLook::kHeaderMinAuthor) << parts
                                            << HeaderWidths {90, BlockLook::kHeaderMinAuthor, 50, true};
        // One pixel less and the name is not elided further: its width drops to 0 and the byline
        // goes.
        QTest::newRow("too little: the byline goes")
            << qreal(195 + 44 + BlockLook::kHeaderMinAuthor - 1) << parts << HeaderWidths {90, 0, 50, false};
        // 150 is less than the 195 the label and age need, yet both keep their full 90 and 50.
        QTest::newRow("narrower than the label and age: they stay whole")
            << qreal(150) << parts << HeaderWidths {90, 0, 50, false};
        const HeaderParts shortName {.label = 90, .author = 20, .separator = 4, .time = 50};
        // A name of 20 needs only 195 + 44 + 20 = 259, so at that width it is kept whole.
        QTest::newRow("a short name fits whole")
            << qreal(195 + 44 + 20) << shortName << HeaderWidths {90, 20, 50, true};
        const HeaderParts noName {.label = 90, .author = 0, .separator = 4, .time = 50};
        // With a name of width 0 the byline is still reported as shown at 300.
        QTest::newRow("no name") << qreal(300) << noName << HeaderWidths {90, 0, 50, true};
    }

    void divide()
    {
        QFETCH(qreal, width);
        QFETCH(HeaderParts, parts);
        QFETCH(HeaderWidths, expected);
        // divideHeader is a pure function of the width and the parts, so no widget is needed here.
        const HeaderWidths got = BlockLook::divideHeader(width, parts);
        QCOMPARE(got.label, expected.label);
        QCOMPARE(got.author, expected.author);
        QCOMPARE(got.time, expected.time);
        QCOMPARE(got.byline, expected.byline);
        // headerMinimum counts only the label, the age and the fixed gaps, so it is 195 for every
        // row: all three part sets share label 90 and time 50.
        QCOMPARE(BlockLook::headerMinimum(parts), qreal(195));
    }

    // Real cards, from the smallest window's column to a wide one, in both languages.
    void theLabelAndTheAgeReadWhole_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("author");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("width");
        // Each language crosses five widths with two block types, giving 20 rows.
        for (const bool arabic : {false, true}) {
            const char *lang = arabic ? "ar" : "en";
            // Both names are long enough that the narrower widths force the name to be elided or
            // dropped.
            const QString name
                = arabic ? QStringLiteral("ليلى حداد الشريف") : QStringLiteral("Layla Haddad-Whitfield");
            for (const int width : {300, 340, 380, 460, 640}) {
                // The ages are one day plus an hour and 17 days, measured back from the wall clock
                // when the record is built.
                QTest::addRow("%s pros and cons, 1 day, %d", lang, width)
                    << arabic << QStringLiteral("pros-cons") << name << qint64(kDay + 3600 * 1000) << width;
                QTest::addRow("%s poll, 17 days, %d", lang, width)
                    << arabic << QStringLiteral("poll") << name << qint64(17 * kDay) << width;
            }
        }
    }

    void theLabelAndTheAgeReadWhole()
    {
        // Holds the objects handed to the card for the length of the row.
        TestObjects own;
        QFETCH(bool, arabic);
        QFETCH(QString, type);
        QFETCH(QString, author);
        QFETCH(qint64, age);
        QFETCH(int, width);
        // Switches the copy's language; the host's layout direction is set separately just below
        // to match.
        test::setArabic(arabic);
        QWidget host;
        host.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The card is a child of host, so it is deleted with host when the row ends.
        auto *card
            = new BlockCard(block(type, author, age), {}, own.objects({.prefs = Prefs::shared()}), &host);
        host.resize(width, 400);
        // When heightForWidth reports no height for this width (0 or less), 200 is used so the
        // card has some height before it is first shown.
        card->setGeometry(0, 0, width, card->heightForWidth(width) > 0 ? card->heightForWidth(width) : 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Once the window is exposed, the card is resized to its size hint's height at the final
        // width, and pending events are processed so the header is laid out before it is measured.
        card->resize(width, card->sizeHint().height());
        QCoreApplication::processEvents();

        Overline *label = BlockCardProbe::kindLabel(card);
        Txt *time = BlockCardProbe::timeLabel(card);
        Txt *name = BlockCardProbe::authorLabel(card);
        // A non-empty age shows that the time label was filled from the record's _creationTime.
        QVERIFY(!time->text().isEmpty());
        // Whole: as wide as its text, and one line high.
        QVERIFY2(label->width() >= label->sizeHint().width(),
            qPrintable(QStringLiteral("label %1 < %2").arg(label->width()).arg(label->sizeHint().width())));
        // Equal to the one-line size hint, and to the height needed at its own width: the label
        // has not wrapped onto a second line.
        QCOMPARE(label->height(), label->sizeHint().height());
        QCOMPARE(label->heightForWidth(label->width()), label->sizeHint().height());
        QVERIFY2(time->width() >= time->sizeHint().width(),
            qPrintable(QStringLiteral("age %1 < %2").arg(time->width()).arg(time->sizeHint().width())));
        // Nothing overlaps, and everything lies inside the card's padding.
        const QRect inner = card->rect().adjusted(BlockCard::kPadding, 0, -BlockCard::kPadding, 0);
        QList<QWidget *> shown {label, time, BlockCardProbe::menuButton(card)};
        // The name is checked only while it shows. It may be narrower than its text when elided,
        // but never wider.
        if (name->isVisible()) {
            QVERIFY(name->width() <= name->sizeHint().width());
            shown << name;
        }
        // Every pair of shown widgets is compared in the card's coordinates. Each must lie inside
        // the padded area and overlap no other; a == b skips comparing a widget with itself.
        for (QWidget *a : shown) {
            const QRect ra(a->mapTo(card, QPoint(0, 0)), a->size());
            QVERIFY2(ra.left() >= inner.left() && ra.right() <= inner.right(),
                qPrintable(a->metaObject()->className()));
            for (QWidget *b : shown) {
                const QRect rb(b->mapTo(card, QPoint(0, 0)), b->size());
                QVERIFY(a == b || !ra.intersects(rb));
            }
        }
        // The label leads, the age trails.
        const int labelX = label->mapTo(card, QPoint(0, 0)).x();
        const int timeX = time->mapTo(card, QPoint(0, 0)).x();
        // In right-to-left the leading label sits to the right of the age, so its x is larger.
        QVERIFY(arabic ? labelX > timeX : labelX < timeX);
    }
};

// Generates main(), which creates the application object and runs every private slot in
// declaration order.
QTEST_MAIN(BlockHeaderTest)
#include "tst_blockheader.moc"
