// The numbers of the idea list read whole however long the list: one box width for every row,
// wide enough for the list's highest number, in both directions.
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/IdeaRow.h"
#include "Tarnu/Space/NewIdeaRow.h"
#include "Tarnu/Space/SpaceView.h"

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"

#include <QFontMetricsF>
#include <QtTest>

using namespace tarnu;

namespace {

qreal advance(int number)
{
    return tarnu::metrics(Style::rowNumber).horizontalAdvance(QString::number(number));
}

JSON ideas(int count)
{
    QList<JSON> out;
    for (int i = 1; i <= count; ++i)
        out << JSON(QList<JSON::Member> {{QStringLiteral("_id"), JSON(QStringLiteral("i%1").arg(i))},
            {QStringLiteral("title"), JSON(QStringLiteral("Idea %1").arg(i))}});
    return JSON::array(out);
}

} // namespace

class IdeaNumbersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    void cleanup() { test::setArabic(false); }

    // The box for a list whose highest number is `highest` holds every number up to it, and never
    // shrinks below the two digits' room the short lists have always had.
    void theBoxHoldsTheHighestNumber_data()
    {
        QTest::addColumn<int>("highest");
        QTest::addColumn<QList<int>>("numbers"); // the widest numbers up to it
        QTest::newRow("one idea") << 1 << QList<int> {1};
        QTest::newRow("two digits") << 99 << QList<int> {88, 99};
        QTest::newRow("three digits") << 100 << QList<int> {100};
        QTest::newRow("991") << 991 << QList<int> {888, 991};
        QTest::newRow("a thousand") << 1000 << QList<int> {888, 999, 1000};
        QTest::newRow("five digits") << 12345 << QList<int> {8888, 12345};
    }

    void theBoxHoldsTheHighestNumber()
    {
        QFETCH(int, highest);
        QFETCH(QList<int>, numbers);
        const qreal box = IdeaRow::numberWidth(highest);
        QVERIFY(box >= IdeaRow::kNumberWidth);
        if (highest < 100)
            QCOMPARE(box, IdeaRow::kNumberWidth);
        for (int n : numbers)
            QVERIFY2(advance(n) <= box,
                qPrintable(QStringLiteral("%1 is %2 wide in a box of %3").arg(n).arg(advance(n)).arg(box)));
        // A longer list never narrows the box.
        QVERIFY(IdeaRow::numberWidth(highest + 1) >= box);
    }

    // A space of a thousand ideas: every row shares the box of "1000", in both directions, and
    // the new-idea row, numbered 1001, widens them all alike.
    void everyRowOfALongListSharesTheBox_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("en") << false;
        QTest::newRow("ar") << true;
    }

    void everyRowOfALongListSharesTheBox()
    {
        TestObjects own;
        QFETCH(bool, arabic);
        test::setArabic(arabic);
        FakeBackend::Installed fake;
        Router router;
        SpaceCommands spaceCommands;
        SpaceView view(QStringLiteral("s1"),
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend(),
                .spaceCommands = &spaceCommands}));
        view.resize(1180, 780);
        view.show();
        fake->resolveNext();
        fake->push(QStringLiteral("spaces:getById"),
            JSON::parse(QByteArray(R"({"_id":"s1","topic":"Launch","currentUserRole":"editor"})")).value());
        fake->push(QStringLiteral("ideas:getBySpace"), ideas(1000));
        IdeaList *list = SpaceViewProbe::ideaList(&view);
        // Rows are made near the view; one far down, selected, takes the same box.
        SpaceViewProbe::setSelected(&view, QStringLiteral("i991"));
        QVERIFY(list->rows().size() < 1000);
        const qreal box = list->rows().first()->numberWidth();
        QVERIFY(advance(1000) <= box);
        for (IdeaRow *row : list->rows())
            QCOMPARE(row->numberWidth(), box);
        QVERIFY(list->row(QStringLiteral("i991")));
        QCOMPARE(list->row(QStringLiteral("i991"))->number(), 991);

        // Down to 99 ideas the rows take the two digits' box again.
        fake->push(QStringLiteral("ideas:getBySpace"), ideas(99));
        QCOMPARE(list->rows().last()->numberWidth(), IdeaRow::kNumberWidth);
        // 999 ideas and the new-idea row's 1000: all of them in the box of four digits.
        fake->push(QStringLiteral("ideas:getBySpace"), ideas(999));
        const qreal three = list->rows().last()->numberWidth();
        spaceCommands.send(SpaceCommand::newIdea);
        QVERIFY(list->newIdeaRow());
        QCOMPARE(list->newIdeaRow()->number(), 1000);
        QCOMPARE(list->rows().first()->numberWidth(), IdeaRow::numberWidth(1000));
        QVERIFY(list->rows().first()->numberWidth() >= three);
    }
};

QTEST_MAIN(IdeaNumbersTest)
#include "tst_ideanumbers.moc"
