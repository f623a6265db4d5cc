// A live update of a large poll (5 options of 10,000 votes each) and of a checklist of 100 items:
// one vote or one tick arrives as JSON text, is decoded and given to the body in place, and the
// body is painted. Goal: within 4 ms each; beside it, plain Qt parsing the same text into progress
// bars. Usage: bench_bodies [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Bench/BenchFonts.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/ChecklistBody.h"
#include "Tarnu/Blocks/PollBody.h"
#include "Tarnu/Live/Prefs.h"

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

struct Phases {
    double decode = 0, apply = 0, paint = 0, total = 0;
};

// One live update a round: the text decoded, the record given to the body, the body painted.
Phases measure(
    int rounds, QWidget &body, const QByteArray (&texts)[2], const std::function<void(const JSON &)> &apply)
{
    QImage image(body.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> decode, applied, paint, total;
    // The record the body held before is let go outside the timed part, as the client lets go
    // of replaced results on its decoder's thread.
    std::optional<JSON> held;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<JSON> record = JSON::parse(texts[(i + 1) % 2]);
        decode.push_back(double(timer.nsecsElapsed()) / 1e6);
        QElapsedTimer step;
        step.start();
        apply(*record);
        applied.push_back(double(step.nsecsElapsed()) / 1e6);
        step.restart();
        QPainter p(&image);
        body.render(&p);
        paint.push_back(double(step.nsecsElapsed()) / 1e6);
        total.push_back(double(timer.nsecsElapsed()) / 1e6);
        held = record;
    }
    return {median(decode), median(applied), median(paint), median(total)};
}

// Plain Qt doing the same: Qt's JSON parse of the text, each option's votes counted into a
// progress bar, the bars painted.
double reference(int rounds, const QByteArray (&texts)[2], const char *list, const char *member)
{
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    QList<QProgressBar *> bars;
    for (int i = 0; i < 5; ++i) {
        bars << new QProgressBar(&box);
        layout->addWidget(bars.last());
    }
    box.resize(560, box.sizeHint().height());
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QJsonArray items = QJsonDocument::fromJson(texts[(i + 1) % 2])
                                     .object()["content"]
                                     .toObject()[QLatin1String(list)]
                                     .toArray();
        for (int b = 0; b < bars.size() && b < items.size(); ++b) {
            const QJsonValue value = items.at(b).toObject()[QLatin1String(member)];
            bars[b]->setValue(value.isArray() ? int(value.toArray().size() % 100) : value.toBool() ? 100 : 0);
        }
        QPainter p(&image);
        box.render(&p);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestObjects own;
    bench::registerFonts();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    const Objects objects = own.objects({nullptr, nullptr, Prefs::shared(), nullptr, nullptr});

    const QByteArray polls[2] = {pollText(0), pollText(1)};
    PollBody poll(*JSON::parse(polls[0]), {.canComment = true}, objects);
    poll.resize(560, poll.sizeHint().height());
    const Phases pollMs = measure(rounds, poll, polls, [&](const JSON &record) { poll.setBlock(record); });
    const double pollQt = reference(rounds, polls, "options", "votes");

    const QByteArray lists[2] = {checklistText(40), checklistText(41)};
    ChecklistBody checklist(*JSON::parse(lists[0]), {.canComment = true}, objects);
    // Rows past a turn's worth are made on later turns: the update is measured on the whole list.
    QElapsedTimer made;
    made.start();
    while (checklist.rows().size() < kMaxElementRows && made.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    checklist.resize(560, checklist.sizeHint().height());
    const Phases listMs
        = measure(rounds, checklist, lists, [&](const JSON &record) { checklist.setBlock(record); });
    const double listQt = reference(rounds, lists, "items", "checked");

    std::printf("One live update, median of %d (decode + apply + paint = total; budget 4 ms each)\n", rounds);
    std::printf(
        "poll of 5 x 10,000 votes (%.0f KB), one vote: %.2f + %.2f + %.2f = %.2f ms; plain Qt %.2f ms, "
        "ratio %.1fx\n",
        polls[0].size() / 1024.0, pollMs.decode, pollMs.apply, pollMs.paint, pollMs.total, pollQt,
        pollMs.total / pollQt);
    std::printf(
        "checklist of 100 items, one tick:    %.2f + %.2f + %.2f = %.2f ms; plain Qt %.2f ms, ratio %.1fx\n",
        listMs.decode, listMs.apply, listMs.paint, listMs.total, listQt, listMs.total / listQt);
    return 0;
}
