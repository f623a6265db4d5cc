// The kit's focus-ring rule: a ring for focus the keyboard brought, never after a click, kept when
// the window gives the keyboard back.
#include <QtTest>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "Tarnu/Kit/KeyboardFocus.h"

using namespace tarnu;

class KeyboardFocusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ringsShowForTheKeyboardOnly()
    {
        KeyboardFocus::install();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *first = new QPushButton(QStringLiteral("First"));
        auto *second = new QPushButton(QStringLiteral("Second"));
        for (QPushButton *b : {first, second}) {
            b->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(b);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->hasFocus());
        QVERIFY(!KeyboardFocus::shows(second));

        QTest::keyClick(window.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(first->hasFocus());
        QVERIFY(KeyboardFocus::shows(first));
        QVERIFY(!KeyboardFocus::shows(second));

        // Another window takes the keyboard for a while and gives it back: the ring comes back.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!KeyboardFocus::shows(first));
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(first->hasFocus());
        QVERIFY(KeyboardFocus::shows(first));

        // A click on it turns it off.
        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(first->hasFocus());
        QVERIFY(!KeyboardFocus::shows(first));
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        QVERIFY(KeyboardFocus::shows(second));
    }
};

QTEST_MAIN(KeyboardFocusTest)
#include "tst_keyboardfocus.moc"
