// The idea body at about 50 KB of JSON text (the every-node body in both languages, repeated):
// BodyDoc::parse next to QJsonDocument on the same bytes, building the drawn model, laying it out
// to the detail column's width, and the first paint. Usage: bench_body [rounds] [kilobytes]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Bench/BenchFonts.h"
#include "Body/BodyFixture.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/Body/BodyDoc.h"
#include "TarnuCore/Body/BodyModel.h"

using namespace tarnu;

namespace {

// Sorts a copy and takes the element at size/2, so an even count gives the upper of the two middle
// values: 40 times give index 20. An empty vector would index out of range, and main keeps every
// count at 1 or more.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each call of `run` is timed on its own, from nanoseconds converted to milliseconds, and the
// median of those times is returned.
double timeIt(int rounds, const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::registerFonts();
    // Clamped to at least 1, so median always gets a non-empty vector; a non-numeric argument
    // makes atoi return 0, which becomes 1.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const int kilobytes = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
    const QByteArray text = test::body::sized(kilobytes * 1024);
    const QString string = QString::fromUtf8(text);
    std::printf("body: %.1f KB of JSON, median of %d runs\n\n", text.size() / 1024.0, rounds);

    // Every timed step adds something from its result here, and the total is printed as the
    // checksum, so each result is used.
    std::size_t sink = 0;
    const double parse = timeIt(rounds, [&] { sink += BodyDoc::parse(QByteArrayView(text))->nodes.size(); });
    const double parseText = timeIt(rounds, [&] { sink += BodyDoc::parse(string)->nodes.size(); });
    const double qt = timeIt(rounds, [&] { sink += QJsonDocument::fromJson(text).object().size(); });
    // Parsed once, outside any timing, so the model, layout and paint rows measure only their own
    // step. The dereference expects the fixture's text to parse.
    const BodyDoc doc = *BodyDoc::parse(QByteArrayView(text));
    const double model = timeIt(rounds, [&] {
        sink += Body::blocks(std::span<const JSON>(doc.nodes.constData(), std::size_t(doc.nodes.size())),
            Prefs::shared()->copy())
                    .size();
    });
    constexpr int kWidth = 680;
    // A fresh BodyView each round, so every round pays for setDocument and the layout rather than
    // reusing an earlier height.
    const double layout = timeIt(rounds, [&] {
        BodyView view(Prefs::shared());
        view.setDocument(doc);
        sink += std::size_t(view.heightForWidth(kWidth));
    });
    const double firstPaint = timeIt(rounds, [&] {
        BodyView view(Prefs::shared());
        view.setDocument(doc);
        view.resize(kWidth, view.heightForWidth(kWidth));
        // The detail shows the top of the body first: one window's worth is painted.
        QImage image(kWidth, 900, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Only the top 900 points are painted, the part the detail shows first.
        view.render(&image, QPoint(), QRegion(0, 0, kWidth, 900));
        sink += std::size_t(image.pixel(10, 10));
    });
    // The whole-body paint runs a quarter as many rounds, at least one: 40 rounds give 10.
    const double fullPaint = timeIt(std::max(1, rounds / 4), [&] {
        BodyView view(Prefs::shared());
        view.setDocument(doc);
        view.resize(kWidth, view.heightForWidth(kWidth));
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        sink += std::size_t(image.pixel(10, 10));
    });

    std::printf("%-44s %8.3f ms\n", "BodyDoc::parse (UTF-8 bytes)", parse);
    std::printf("%-44s %8.3f ms\n", "BodyDoc::parse (QString, encodes first)", parseText);
    std::printf("%-44s %8.3f ms\n", "QJsonDocument::fromJson (same bytes)", qt);
    std::printf("%-44s %8.3f ms\n", "drawn model (Body::blocks)", model);
    std::printf("%-44s %8.3f ms\n", "set + layout at 680 (heightForWidth)", layout);
    std::printf("%-44s %8.3f ms\n", "set + layout + first paint (680x900)", firstPaint);
    std::printf("%-44s %8.3f ms\n", "set + layout + paint of the whole body", fullPaint);
    // Above 1 means BodyDoc::parse was faster: 2 ms for Qt against 0.5 ms prints 4.00x.
    std::printf("\nBodyDoc::parse vs QJsonDocument: %.2fx\n(checksum %zu)\n", qt / parse, sink);
    return 0;
}
