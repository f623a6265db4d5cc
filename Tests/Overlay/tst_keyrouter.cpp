// Who gets a key press: the key monitors of each window, in their levels, once per press, before
// the window's shortcuts, and never presses typed into another window.
#include "Support/ShowActive.h"
#include "Tarnu/Overlay/KeyMonitor.h"
#include "Tarnu/Overlay/KeyRouter.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace tarnu;

namespace {

// A top-level window holding a line edit over a plain pane. Monitors hang on the pane or the top
// while the field keeps focus, so a press lands on a different widget than the monitor's own and
// is still heard because both share the window.
struct Window {
    QWidget top;
    QLineEdit *field;
    QWidget *pane;

    Window()
    {
        auto *layout = new QVBoxLayout(&top);
        field = new QLineEdit(&top);
        pane = new QWidget(&top);
        layout->addWidget(field);
        layout->addWidget(pane);
        top.resize(400, 300);
    }

    // Returns false when the window could not be shown and activated, so each caller wraps it in
    // QVERIFY. Focus is then put on the field, so key clicks begin there.
    bool showActive()
    {
        if (!test::showActive(top))
            return false;
        field->setFocus();
        return true;
    }
};

// A handler that notes each key it is offered and takes the keys in `takes`.
struct Recorder {
    QList<int> seen;
    QList<int> takes;
    // The lambda captures this, so the Recorder must outlive the monitor holding it. It answers
    // true, meaning taken, only for keys listed in takes.
    KeyRouter::Handler handler()
    {
        return [this](QKeyEvent *e) {
            seen << e->key();
            return takes.contains(e->key());
        };
    }
};

} // namespace

class TestKeyRouter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aMonitorSeesOnlyItsOwnWindow()
    {
        Window main;
        Window settings;
        Recorder sheet;
        sheet.takes = {Qt::Key_Escape, Qt::Key_Return};
        // The sheet sits at Modal level on the main window's pane. Settings is shown second, so it
        // ends up the active window.
        onKeyDown(main.pane, sheet.handler(), KeyRouter::Level::Modal);
        QVERIFY(main.showActive());
        QVERIFY(settings.showActive());

        // Typed into the settings window: the main window's sheet never hears of it, and the
        // settings window's field gets its Return.
        QSignalSpy returned(settings.field, &QLineEdit::returnPressed);
        QTest::keyClick(settings.field, Qt::Key_Escape);
        QTest::keyClick(settings.field, Qt::Key_Return);
        QCOMPARE(sheet.seen, QList<int>());
        // Escape and Return both went to the settings field. The sheet saw neither, and Return
        // still reached the field once.
        QCOMPARE(returned.count(), 1);

        // Once main is active again, the same Escape is offered to its sheet.
        QVERIFY(main.showActive());
        QTest::keyClick(main.field, Qt::Key_Escape);
        QCOMPARE(sheet.seen, QList<int>({Qt::Key_Escape}));
    }

    // Every handler here passes the key on, so all four are asked. The expected order is Modal,
    // Palette, Window, and within Modal the later registration comes first.
    void levelsAreAskedInOrderAndTheNewestFirstWithinOne()
    {
        Window w;
        QList<QString> order;
        auto make = [&](QString name, bool take) {
            return [&order, name, take](QKeyEvent *) {
                order << name;
                return take;
            };
        };
        // Registered in an order unlike the order they are asked in.
        onKeyDown(w.pane, make("window", false), KeyRouter::Level::Window);
        onKeyDown(w.pane, make("palette", false), KeyRouter::Level::Palette);
        // Hung on the field rather than the pane, it is still ordered among the window's Modal
        // handlers.
        onKeyDown(w.field, make("modal-old", false), KeyRouter::Level::Modal);
        onKeyDown(w.pane, make("modal-new", false), KeyRouter::Level::Modal);
        QVERIFY(w.showActive());
        QTest::keyClick(w.field, Qt::Key_Down);
        QCOMPARE(order, QList<QString>({"modal-new", "modal-old", "palette", "window"}));

        order.clear();
        // The newest Modal handler takes the key, so none after it is asked and order holds only
        // its name.
        onKeyDown(w.pane, make("modal-taker", true), KeyRouter::Level::Modal);
        QTest::keyClick(w.field, Qt::Key_Down);
        QCOMPARE(order, QList<QString>({"modal-taker"}));
    }

    void eachHandlerIsAskedOncePerPress_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Each row is a different kind of press. Escape is ignored by the line edit and travels up
        // to the window, and Ctrl+K could also be claimed as a shortcut, yet each must reach the
        // handler only once.
        QTest::newRow("escape (the field ignores it, so it propagates)") << int(Qt::Key_Escape) << 0;
        QTest::newRow("letter") << int(Qt::Key_A) << 0;
        QTest::newRow("ctrl chord") << int(Qt::Key_K) << int(Qt::ControlModifier);
        QTest::newRow("arrow") << int(Qt::Key_Up) << 0;
    }

    void eachHandlerIsAskedOncePerPress()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        Recorder r;
        // No level is given, so the default one is used.
        onKeyDown(w.pane, r.handler());
        QVERIFY(w.showActive());
        QTest::keyClick(w.field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(r.seen.size(), 1);
        // Sent to the pane instead of the field, the count still rises by exactly one per press.
        QTest::keyClick(w.pane, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(r.seen.size(), 2);
        QTest::keyClick(w.field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(r.seen.size(), 3);
    }

    void aTakenKeyReachesNeitherTheFieldNorAShortcut()
    {
        Window w;
        QAction palette;
        palette.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        // WindowShortcut lets Ctrl+K fire from any focused widget inside top.
        palette.setShortcutContext(Qt::WindowShortcut);
        w.top.addAction(&palette);
        QSignalSpy opened(&palette, &QAction::triggered);
        Recorder r;
        r.takes = {Qt::Key_K, Qt::Key_B};
        QVERIFY(w.showActive());

        // Before any handler: the shortcut fires and the field types.
        QTest::keyClick(w.field, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(opened.count(), 1);
        QTest::keyClicks(w.field, "ab");
        QCOMPARE(w.field->text(), QStringLiteral("ab"));

        // The returned monitor is kept so it can be deleted below. From here K and B are taken.
        auto *monitor = onKeyDown(w.pane, r.handler());
        QTest::keyClick(w.field, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(opened.count(), 1);
        QTest::keyClicks(w.field, "ab");
        // Only the a press passed, so "ab" plus "a" gives "aba". The Ctrl+K press was seen as
        // Key_K.
        QCOMPARE(w.field->text(), QStringLiteral("aba"));
        QCOMPARE(r.seen, QList<int>({Qt::Key_K, Qt::Key_A, Qt::Key_B}));

        // Passed on: the shortcut still fires, after the handler was asked once.
        r.takes.clear();
        QTest::keyClick(w.field, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(r.seen.size(), 4);

        // Deleting the monitor unregisters its handler, so a further press leaves seen at 4.
        delete monitor;
        QTest::keyClick(w.field, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(r.seen.size(), 4);
    }

    void aMonitorEndsWithItsWidgetAndSleepsWhileHidden()
    {
        Window w;
        Recorder r;
        const int before = KeyRouter::shared()->count();
        // The QPointer lets the delete below remove the widget while the window lives on.
        QPointer<QWidget> holder = new QWidget(&w.top);
        onKeyDown(holder, r.handler());
        QCOMPARE(KeyRouter::shared()->count(), before + 1);
        QVERIFY(w.showActive());

        // A hidden widget's monitor stays registered but is skipped. Showing the widget again
        // restores delivery.
        holder->hide();
        QTest::keyClick(w.field, Qt::Key_Escape);
        QCOMPARE(r.seen.size(), 0);
        holder->show();
        QTest::keyClick(w.field, Qt::Key_Escape);
        QCOMPARE(r.seen.size(), 1);

        delete holder;
        // Destroying the widget removes its monitor from the router's count.
        QCOMPARE(KeyRouter::shared()->count(), before);
        QTest::keyClick(w.field, Qt::Key_Escape);
        QCOMPARE(r.seen.size(), 1);
    }

    void aHandlerMayRemoveHandlersWhileItRuns()
    {
        Window w;
        Recorder later;
        KeyMonitor *victim = onKeyDown(w.pane, later.handler(), KeyRouter::Level::Window);
        // This Modal handler runs first and deletes the Window-level monitor before that monitor's
        // turn. The deleted monitor must then not be asked, and the press must not crash.
        onKeyDown(
            w.pane,
            [&](QKeyEvent *) {
                delete victim;
                return false;
            },
            KeyRouter::Level::Modal);
        QVERIFY(w.showActive());
        QTest::keyClick(w.field, Qt::Key_Escape);
        QCOMPARE(later.seen.size(), 0);
    }
};

// QTEST_MAIN builds a widget application, which the windows shown here need.
QTEST_MAIN(TestKeyRouter)
#include "tst_keyrouter.moc"
