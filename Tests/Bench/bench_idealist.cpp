// Dragging a row in a space of 1,000 ideas: one step of the pointer (the offsets of every row
// worked out, the springs moved one frame and the list repainted, as the next frame would).
// Goal: within 4 ms, so the row follows the pointer at the display's rate. The first step, which
// lifts the row (its shadow drawn for the first time), is measured on its own.
// Run: build/bin/bench/bench_idealist [-median 11]
#include <QElapsedTimer>
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Tarnu/Backend.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/SpaceView.h"

using namespace tarnu;

namespace {

JSON thousandIdeas()
{
    QByteArray out = "[";
    const char *const statuses[] = {"open", "exploring", "decided", "parked"};
    for (int i = 0; i < 1000; ++i) {
        if (i)
            out += ',';
        out += R"({"_id":"idea)" + QByteArray::number(i) + R"(","title":"Idea number )"
            + QByteArray::number(i) + R"(","status":")" + statuses[i % 4] + R"("})";
    }
    out += ']';
    return JSON::parse(out).value();
}

} // namespace

class IdeaListBench : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Motion::shared()->useSteppedClock(true); }

    void oneDragStepInAThousandIdeas()
    {
        FakeBackend::Installed fake;
        Router router;
        SpaceView view(QStringLiteral("s1"),
            Objects {.router = &router, .prefs = Prefs::shared(), .toasts = Toasts::shared()});
        view.resize(1100, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        fake->push(QStringLiteral("spaces:getById"),
            JSON::parse(R"({"_id":"s1","topic":"Big space","currentUserRole":"editor"})").value());
        fake->push(QStringLiteral("ideas:getBySpace"), thousandIdeas());
        QCoreApplication::sendPostedEvents();
        view.repaint();
        IdeaList *list = view.ideaList();
        IdeaRow *row = list->row(QStringLiteral("idea3"));
        QVERIFY(row);
        double y = 0;
        QElapsedTimer first;
        first.start();
        list->dragChanged(row, y);
        Motion::shared()->advanceFrames(1.0 / 60);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        qInfo("lifting step: %.2f ms", first.nsecsElapsed() / 1e6);
        QBENCHMARK
        {
            // Down and back over ten rows, so rows keep stepping aside and back.
            y = std::fmod(y + 7, 310);
            list->dragChanged(row, y);
            Motion::shared()->advanceFrames(1.0 / 60);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        QVERIFY(row->lifted());
        list->dragEnded(row);
    }
};

QTEST_MAIN(IdeaListBench)
#include "bench_idealist.moc"
