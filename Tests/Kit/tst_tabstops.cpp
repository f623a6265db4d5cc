// The kit's Tab order: a scope kept in reading order reads its stops top to bottom whenever they
// were made, and Tab goes on from its last stop to what follows it in the window.
#include <QtTest>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Support/UserInput.h"
#include "Tarnu/Kit/TabStops.h"

using namespace tarnu;
using namespace tarnu::test;

class TabStopsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabGoesRoundAScopeWithAField_data()
    {
        QTest::addColumn<bool>("fieldLast");
        QTest::newRow("field made first") << false;
        QTest::newRow("field made after the row under it") << true;
    }

    // A field as the kit makes one, a box handing the keyboard to the editor inside it, over a
    // row: Tab reads the field, the row, then leaves the scope for the button before it, and
    // Shift+Tab goes the same way back, whichever of the two was made first.
    void tabGoesRoundAScopeWithAField()
    {
        QFETCH(bool, fieldLast);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *outside = new QPushButton(QStringLiteral("Outside"));
        column->addWidget(outside);
        auto *scope = new QWidget;
        auto *stack = new QVBoxLayout(scope);
        column->addWidget(scope);
        QPushButton *row = nullptr;
        if (fieldLast) {
            row = new QPushButton(QStringLiteral("Row"), scope);
            stack->addWidget(row);
        }
        auto *field = new QWidget(scope);
        auto *editor = new QLineEdit(field);
        (new QHBoxLayout(field))->addWidget(editor);
        field->setFocusProxy(editor);
        stack->insertWidget(0, field);
        if (!row) {
            row = new QPushButton(QStringLiteral("Row"), scope);
            stack->addWidget(row);
        }
        row->setFocusPolicy(Qt::StrongFocus);
        TabStops::keepInReadingOrder(scope);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QList<QWidget *> round {outside, editor, row};
        outside->setFocus(Qt::OtherFocusReason);
        for (int i = 1; i <= 2 * round.size(); ++i) {
            pressKey(&window, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), round[i % round.size()]);
        }
        for (int i = 2 * round.size() - 1; i >= 0; --i) {
            pressKey(&window, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), round[i % round.size()]);
        }
    }

    void aLineReadsFromTheLeadingEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // A line of three buttons over a fourth, made out of order: Tab reads the line from the
    // leading edge (the right in Arabic, where the layout mirrors the line), then the line under
    // it.
    void aLineReadsFromTheLeadingEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        auto *column = new QVBoxLayout(&window);
        auto *outside = new QPushButton(QStringLiteral("Outside"));
        column->addWidget(outside);
        auto *scope = new QWidget;
        column->addWidget(scope);
        auto *stack = new QVBoxLayout(scope);
        auto *line = new QHBoxLayout;
        stack->addLayout(line);
        auto *under = new QPushButton(QStringLiteral("Under"), scope);
        stack->addWidget(under);
        auto *third = new QPushButton(QStringLiteral("Third"), scope);
        auto *first = new QPushButton(QStringLiteral("First"), scope);
        auto *second = new QPushButton(QStringLiteral("Second"), scope);
        line->addWidget(first);
        line->addWidget(second);
        line->addWidget(third);
        for (QPushButton *b : {outside, under, third, first, second})
            b->setFocusPolicy(Qt::StrongFocus);
        TabStops::keepInReadingOrder(scope);
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(first->x() < third->x(), direction == Qt::LeftToRight);

        const QList<QWidget *> order {first, second, third, under};
        QCOMPARE(TabStops::inReadingOrder(scope), order);
        outside->setFocus(Qt::OtherFocusReason);
        for (QWidget *expected : order) {
            pressKey(&window, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        for (qsizetype i = order.size() - 2; i >= 0; --i) {
            pressKey(&window, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }
};

QTEST_MAIN(TabStopsTest)
#include "tst_tabstops.moc"
