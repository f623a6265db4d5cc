// Events on a container shared by many text fields, the way a column of 5,000 cards with a reply
// field each receives them (moves, resizes, paints, layout requests): what the fields' focus
// rings add to each. Goal: a hidden ring adds nothing. Usage: bench_focusrings [fields] [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Bench/BenchFonts.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/TarnuField.h"

using namespace tarnu;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::registerFonts();
    const int fields = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 15;

    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    for (int i = 0; i < fields; ++i) {
        // Each flush in a card of its own, as a reply field sits in its comment card: a shown ring
        // would lie over the column, the nearest container with room for it.
        auto *card = new QWidget;
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(new TarnuField(
            QStringLiteral("Reply"), {.style = Style::field.sized(14), .height = 32}, FocusLink::none()));
        layout->addWidget(card);
    }
    column.resize(600, 400);

    // 1,000 events on the shared column per round.
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&column, &e);
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("1000 events on a column of %d fields: median %.3f ms (min %.3f, max %.3f)\n", fields,
        times[times.size() / 2], times.front(), times.back());
    return 0;
}
