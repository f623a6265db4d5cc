// A live update of a large poll (5 options of 10,000 votes each) and of a checklist of 100 items:
// one vote or one tick arrives as JSON text, is decoded and given to the body in place, and the
// body is painted. Goal: within 4 ms each. Usage: bench_bodies [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Theme.h"

using namespace tarnu;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray pollText(int extra)
{
    QByteArray text = R"({"_id":"p1","type":"poll","content":{"question":"Which one?","options":[)";
    for (int o = 0; o < 5; ++o) {
        text += (o ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(o + 1) + R"(,"text":"Option )"
            + QByteArray::number(o + 1) + R"(","votes":[)";
        const int votes = 10000 + (o == 0 ? extra : 0);
        for (int v = 0; v < votes; ++v)
            text += (v ? ",\"u" : "\"u") + QByteArray::number(o * 100000 + v) + "\"";
        text += "]}";
    }
    return text + R"(],"status":"open"}})";
}

QByteArray checklistText(int ticked)
{
    QByteArray text = R"({"_id":"k1","type":"checklist","content":{"title":"Launch","items":[)";
    for (int i = 0; i < 100; ++i)
        text += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1) + R"(,"text":"Item )"
            + QByteArray::number(i + 1) + R"(","checked":)" + (i < ticked ? "true" : "false") + "}";
    return text + "]}}";
}

double measure(int rounds, QWidget &body, const std::function<void(int)> &update)
{
    QImage image(body.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        update(i);
        QPainter p(&image);
        body.render(&p);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Fonts::registerFonts();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    const Objects objects {nullptr, nullptr, Prefs::shared(), nullptr, nullptr};

    const QByteArray polls[2] = {pollText(0), pollText(1)};
    PollBody poll(*JSON::parse(polls[0]), {.canComment = true}, objects);
    poll.resize(560, poll.sizeHint().height());
    const double pollMs
        = measure(rounds, poll, [&](int i) { poll.setBlock(*JSON::parse(polls[(i + 1) % 2])); });

    const QByteArray lists[2] = {checklistText(40), checklistText(41)};
    ChecklistBody checklist(*JSON::parse(lists[0]), {.canComment = true}, objects);
    checklist.resize(560, checklist.sizeHint().height());
    const double listMs
        = measure(rounds, checklist, [&](int i) { checklist.setBlock(*JSON::parse(lists[(i + 1) % 2])); });

    std::printf("poll of 5 x 10,000 votes, one vote: %.2f ms (%.1f KB)\n", pollMs, polls[0].size() / 1024.0);
    std::printf("checklist of 100 items, one tick:   %.2f ms\n", listMs);
    std::printf("goal: within 4 ms each\n");
    return 0;
}
