// Decoding throughput of an overview-shaped result (10,000 space cards with 1-3 members drawn from
// 40 colleagues, about 5 MB): JSON::parse
// next to QJsonDocument and simdjson's own DOM on the same bytes, with and without reading every
// card's members afterwards; and a new version of the document, with one card or twenty changed,
// decoded by what changed against the held one (JSONText::next). Usage: bench_json [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/JSON/Text.h"

using tarnu::JSON;

namespace {

// Builds the document directly as bytes with a seeded generator, so every run decodes the same
// text. Each card takes two fresh ids, and its members are copied verbatim from a small set of
// prebuilt person objects, so identical substrings recur throughout the document.
QByteArray makeOverview(int cards)
{
    QRandomGenerator random(7);
    // Each call draws 32 characters from the 36-character alphabet and advances the shared
    // generator, so the ids depend on the order of the calls.
    auto id = [&random] {
        static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        QByteArray text(32, 'x');
        for (char &c : text)
            c = kAlphabet[random.bounded(36)];
        return text;
    };
    // The three topics cycle by card index. One is non-Latin UTF-8, and the third carries
    // backslash escapes in the JSON text, so each parser must unescape it.
    const QByteArray topics[] = {
        "Quarterly planning for the design system",
        QStringLiteral("خطة الربع القادم والأفكار المفتوحة").toUtf8(),
        "Hiring loop: questions, rubric and the \\\"debrief\\\" notes / links",
    };
    const QByteArray roles[] = {"owner", "editor", "viewer"};
    // The same few dozen colleagues are the members of many spaces.
    QByteArray people[40];
    for (int p = 0; p < 40; ++p) {
        people[p] = "{\"_id\":\"" + id() + "\",\"name\":\"Person " + QByteArray::number(p)
            + "\",\"imageUrl\":\"https://img.example.com/" + id()
            + ".png\",\"online\":" + (p % 2 ? "true" : "false") + "}";
    }
    QByteArray out = "{\"cards\":[";
    for (int i = 0; i < cards; ++i) {
        if (i)
            out += ',';
        out += "{\"_id\":\"" + id() + "\",\"name\":\"Space " + QByteArray::number(i) + "\",\"topic\":\""
            + topics[i % 3] + " #" + QByteArray::number(i)
            + "\",\"pinned\":" + (i % 7 == 0 ? "true" : "false") + ",\"unread\":" + QByteArray::number(i % 5)
            + ",\"lastActivityAt\":" + QByteArray::number(1717000000000.0 + i * 6171.5, 'f', 1)
            + ",\"role\":\"" + roles[i % 3] + "\",";
        QByteArray count(8, '\0'); // a signed 64-bit count, little-endian, as the backend sends it
        // Only the two low bytes are set; the other six stay zero. This holds because every index
        // below 65,536 fits in them: card 300 gives the bytes 0x2C and 0x01.
        count[0] = char(i & 0xff);
        count[1] = char((i >> 8) & 0xff);
        // Eight bytes encode to twelve base64 characters, the last of which is one '=' of padding.
        out += "\"ideaCount\":{\"$integer\":\"" + count.toBase64() + "\"},\"members\":[";
        // One to three members in turn: card 0 gets one, card 1 two, card 2 three, and card 3 one
        // again.
        const int members = 1 + i % 3;
        for (int m = 0; m < members; ++m) {
            if (m)
                out += ',';
            out += people[random.bounded(int(std::size(people)))];
        }
        out += "]}";
    }
    out += "],\"total\":" + QByteArray::number(cards) + "}";
    return out;
}

// Touches the same fields as the other two readCards overloads. Returning the sum keeps the reads
// from being dropped by the optimizer.
double readCards(const JSON &overview)
{
    double sum = 0;
    for (const JSON &card : overview["cards"]) {
        sum += card["_id"].toString().size() + card["name"].toString().size()
            + card["topic"].toString().size();
        sum += card["pinned"].toBool() + card["unread"].toDouble() + card["lastActivityAt"].toDouble();
        sum += card["role"].toString().size() + card["ideaCount"].toDouble();
        for (const JSON &member : card["members"])
            sum += member["_id"].toString().size() + member["name"].toString().size()
                + member["online"].toBool();
    }
    return sum;
}

double readCards(const QJsonDocument &overview)
{
    double sum = 0;
    const QJsonArray cards = overview.object().value(QLatin1StringView("cards")).toArray();
    for (const QJsonValue &value : cards) {
        const QJsonObject card = value.toObject();
        sum += card.value(QLatin1StringView("_id")).toString().size()
            + card.value(QLatin1StringView("name")).toString().size()
            + card.value(QLatin1StringView("topic")).toString().size();
        sum += card.value(QLatin1StringView("pinned")).toBool()
            + card.value(QLatin1StringView("unread")).toDouble()
            + card.value(QLatin1StringView("lastActivityAt")).toDouble();
        // Reads ideaCount as the length of its "$integer" text, as the simdjson reader does,
        // because QJsonDocument leaves that object as it is.
        sum += card.value(QLatin1StringView("role")).toString().size()
            + card.value(QLatin1StringView("ideaCount"))
                  .toObject()
                  .value(QLatin1StringView("$integer"))
                  .toString()
                  .size();
        const QJsonArray members = card.value(QLatin1StringView("members")).toArray();
        for (const QJsonValue &m : members) {
            const QJsonObject member = m.toObject();
            sum += member.value(QLatin1StringView("_id")).toString().size()
                + member.value(QLatin1StringView("name")).toString().size()
                + member.value(QLatin1StringView("online")).toBool();
        }
    }
    return sum;
}

double readCards(simdjson::dom::element overview)
{
    double sum = 0;
    for (simdjson::dom::element card : overview["cards"].get_array()) {
        sum += std::string_view(card["_id"]).size() + std::string_view(card["name"]).size()
            + std::string_view(card["topic"]).size();
        sum += bool(card["pinned"]) + double(card["unread"]) + double(card["lastActivityAt"]);
        sum += std::string_view(card["role"]).size() + std::string_view(card["ideaCount"]["$integer"]).size();
        for (simdjson::dom::element member : card["members"].get_array())
            sum += std::string_view(member["_id"]).size() + std::string_view(member["name"]).size()
                + bool(member["online"]);
    }
    return sum;
}

// The document with the "unread" count of `changed` cards spread through it spelled anew, as a
// live result comes again when a few of its records changed.
QByteArray withChangedCards(QByteArray text, int changed)
{
    // The needle `"unread":` is nine characters long, so each stored offset points at the count's
    // first digit. The counts are i % 5, so each is a single digit.
    std::vector<qsizetype> places;
    for (qsizetype at = text.indexOf("\"unread\":"); at >= 0; at = text.indexOf("\"unread\":", at + 1))
        places.push_back(at + 9);
    // Overwriting one digit keeps the length and every later offset unchanged. Each change falls
    // at the middle of one of `changed` equal slices: with 10,000 cards and 20 changes, the cards
    // are 250, 750, and so on up to 9750; with one change, the card is 5000.
    for (int i = 0; i < changed; ++i)
        text[places[places.size() * size_t(2 * i + 1) / size_t(2 * changed)]] = '9';
    return text;
}

// For an even count this takes the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const QByteArray text = makeOverview(10000);
    // Counts megabytes as 2^20 bytes, the unit the MB/s column uses too.
    const double megabytes = double(text.size()) / (1 << 20);
    std::printf("document: %.2f MB, 10000 cards, median of %d runs\n\n", megabytes, rounds);

    if (!JSON::parse(text) || QJsonDocument::fromJson(text).isNull()) {
        std::fprintf(stderr, "the generated document does not parse\n");
        return 1;
    }
    // The sum is only checked to be positive. It shows that the reader reached the cards.
    const double expected = readCards(*JSON::parse(text));
    if (expected <= 0) {
        std::fprintf(stderr, "reading the cards found nothing\n");
        return 1;
    }

    // The range function covers the whole buffer, from 0 to its size. The held value is the full
    // parse of the same text. prepare runs here, before any timing.
    const auto held = std::make_shared<const tarnu::JSONText>(
        text,
        [](QByteArrayView buffer) {
            return std::optional<tarnu::JSONText::Range>({0, buffer.size()});
        },
        *JSON::parse(text));
    held->prepare();
    const QByteArray oneChanged = withChangedCards(text, 1);
    const QByteArray twentyChanged = withChangedCards(text, 20);
    // Each changed text must give a result that is not `same` and equals a full parse of that
    // text, so the timed rows below measure a correct decode. The dereferences in those rows rely
    // on this check.
    for (const QByteArray *changed : {&oneChanged, &twentyChanged}) {
        const auto next = held->next(*changed, 0);
        if (!next || next->same || next->value != *JSON::parse(*changed)) {
            std::fprintf(stderr, "the changed document does not decode by what changed\n");
            return 1;
        }
    }

    // Every run's result is added to `sink`, which is printed at the end so that no timed call can
    // be discarded as unused.
    double sink = 0;
    simdjson::dom::parser parser;
    struct Row {
        const char *name;
        std::function<double()> run;
    };
    // The order matters: the ratios printed at the end read throughput[0] to [3] as the two
    // JSON::parse rows followed by the two QJsonDocument rows.
    const Row rows[] = {
        {"JSON::parse", [&] { return double(JSON::parse(text)->size()); }},
        {"JSON::parse + read", [&] { return readCards(*JSON::parse(text)); }},
        {"QJsonDocument::fromJson", [&] { return double(QJsonDocument::fromJson(text).object().size()); }},
        {"QJsonDocument::fromJson + read", [&] { return readCards(QJsonDocument::fromJson(text)); }},
        {"simdjson DOM parse",
            [&] { return double(parser.parse(text.constData(), size_t(text.size())).error()); }},
        {"simdjson DOM parse + read",
            [&] { return readCards(parser.parse(text.constData(), size_t(text.size())).value()); }},
        {"JSONText::next, 1 card changed", [&] { return double(held->next(oneChanged, 0)->end); }},
        {"JSONText::next, 20 cards changed", [&] { return double(held->next(twentyChanged, 0)->end); }},
    };
    // Contenders take turns in short blocks, so that a busy machine slows them alike; the first
    // run of each block only warms the allocator and caches up for that contender.
    constexpr int kBlock = 5;
    std::vector<double> seconds[std::size(rows)];
    // Blocks are rounded up, so the samples number `rounds` rounded up to a multiple of five: 40
    // gives 8 blocks and 40 samples, and 7 gives 2 blocks and 10 samples.
    for (int block = 0; block < (rounds + kBlock - 1) / kBlock; ++block) {
        for (size_t i = 0; i < std::size(rows); ++i) {
            // Runs kBlock + 1 times per contender. Run 0 is the warm-up and is not recorded.
            for (int run = 0; run <= kBlock; ++run) {
                QElapsedTimer timer;
                timer.start();
                sink += rows[i].run();
                if (run > 0)
                    seconds[i].push_back(double(timer.nsecsElapsed()) / 1e9);
            }
        }
    }
    double throughput[std::size(rows)] = {};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const double s = median(seconds[i]);
        // The same document size is divided by each contender's median time: 5 MB in 10 ms is 500
        // MB/s.
        throughput[i] = megabytes / s;
        std::printf("%-32s %8.2f ms %9.1f MB/s\n", rows[i].name, s * 1e3, throughput[i]);
    }
    // A ratio above 1 means JSON::parse got through more megabytes per second than QJsonDocument.
    std::printf("\nJSON::parse vs QJsonDocument: %.2fx (parse), %.2fx (parse + read)\n",
        throughput[0] / throughput[2], throughput[1] / throughput[3]);
    std::printf("(checksum %g)\n", sink);
    return 0;
}
