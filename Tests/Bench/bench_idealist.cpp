// Dragging a row in a space of 1,000 ideas: one step of the pointer (the offsets of every row
// worked out, the springs moved one frame and the list repainted, as the next frame would).
// Goal: within 4 ms, so the row follows the pointer at the display's rate. The first step, which
// lifts the row (its shadow drawn for the first time), is measured on its own: within 8 ms, next
// to plain Qt drawing a label with a drop shadow for the first time.
// Run: build/bin/bench/bench_idealist [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Bench/BenchFonts.h"
#include "Support/FakeBackend.h"
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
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

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One frame of the list: the springs moved and what changed repainted.
void frame()
{
    Stepping::advanceMotionFrames(1.0 / 60);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestObjects own;
    bench::registerFonts();
    Stepping::stepMotion(true);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 21;

    std::vector<double> lifts, steps;
    {
        FakeBackend::Installed fake;
        Router router;
        SpaceView view(QStringLiteral("s1"),
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend()}));
        view.resize(1100, 760);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return 1;
        fake->push(QStringLiteral("spaces:getById"),
            JSON::parse(R"({"_id":"s1","topic":"Big space","currentUserRole":"editor"})").value());
        fake->push(QStringLiteral("ideas:getBySpace"), thousandIdeas());
        QCoreApplication::sendPostedEvents();
        view.repaint();
        IdeaList *list = SpaceViewProbe::ideaList(&view);
        for (int r = 0; r < rounds; ++r) {
            // Rows a little apart each round, so no round finds the last one's drawing.
            IdeaRow *row = list->row(QStringLiteral("idea%1").arg(3 + r % 5));
            if (!row)
                return 1;
            double y = 0;
            QElapsedTimer clock;
            clock.start();
            list->dragChanged(row, y);
            frame();
            lifts.push_back(msSince(clock));
            for (int s = 0; s < 20; ++s) {
                // Down and back over ten rows, so rows keep stepping aside and back.
                y = std::fmod(y + 7, 310);
                clock.restart();
                list->dragChanged(row, y);
                frame();
                steps.push_back(msSince(clock));
            }
            if (!row->lifted())
                return 1;
            list->dragChanged(row, 0);
            list->dragEnded(row);
            // The list settles and whatever the drop started (the selection's detail) runs.
            for (int f = 0; f < 60; ++f)
                frame();
            QCoreApplication::processEvents();
        }
    }

    // Plain Qt: a row-sized label in a window of the same size takes a drop shadow effect and
    // is drawn with it for the first time.
    std::vector<double> reference;
    {
        QWidget window;
        window.resize(1100, 760);
        auto *label = new QLabel(QStringLiteral("Idea number 3"), &window);
        label->setGeometry(16, 100, 320, 30);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer clock;
            clock.start();
            auto *shadow = new QGraphicsDropShadowEffect(label);
            shadow->setBlurRadius(20);
            shadow->setOffset(0, 4);
            label->setGraphicsEffect(shadow);
            label->raise();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            window.repaint();
            reference.push_back(msSince(clock));
            label->setGraphicsEffect(nullptr);
            window.repaint();
        }
    }
    std::printf("Dragging a row among 1,000 ideas (median of %d)\n", rounds);
    std::printf("  first lift: %.2f ms (max %.2f)   budget 8 ms; plain Qt (a label taking a drop shadow): "
                "%.2f ms, ratio %.1fx\n",
        median(lifts), *std::max_element(lifts.begin(), lifts.end()), median(reference),
        median(lifts) / median(reference));
    std::printf("  one drag step: %.2f ms   budget 4 ms\n", median(steps));
    return 0;
}
