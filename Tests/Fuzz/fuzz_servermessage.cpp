// Feeds arbitrary bytes to the sync protocol's server-message decoder, and what decodes into the
// client's query bookkeeping; then the same bytes in place of one record of a large held result,
// where decoding by what changed must give exactly what the plain decoder gives.
#include <cstddef>
#include <cstdint>

#include "Platform/ConvexClient/LocalQueries.h"
#include "Platform/SyncProtocol.h"

using namespace tarnu;
using namespace tarnu::sync;

namespace {
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkTimestamp(quint64 ts)
{
    check(decodeTimestamp(encodeTimestamp(ts)) == ts);
}
// A Transition carrying a list of records for query 0, record `changed` spelled `instead`. Only a
// large result's text is kept and followed: the list is short, so that each input decodes
// quickly, and white space after it makes the result large. The held frame is larger still (a
// frame's results are kept only from a size on), by white space outside the result.
constexpr int kRecords = 40;
constexpr int kChanged = 20;

QByteArray record(int i)
{
    return R"({"_id":"sp)" + QByteArray::number(i) + R"(","n":1,"t":"مساحة"})";
}

const QByteArray &frameBefore()
{
    static const QByteArray text = [] {
        QByteArray out
            = R"({"type":"Transition","startVersion":{"querySet":1,"identity":0,"ts":"AAAAAAAAAAA="},)"
              R"("endVersion":{"querySet":1,"identity":0,"ts":"AQAAAAAAAAA="},"modifications":[)"
              R"({"type":"QueryUpdated","queryId":0,"value":{"cards":[)";
        for (int i = 0; i < kChanged; ++i)
            out += record(i) + ',';
        return out;
    }();
    return text;
}

const QByteArray &frameAfter()
{
    static const QByteArray text = [] {
        QByteArray out;
        for (int i = kChanged + 1; i < kRecords; ++i)
            out += ',' + record(i);
        return out + "]" + QByteArray(16 * 1024, ' ')
            + R"(},"journal":null}],"clientClockSkew":0,"serverTs":0})";
    }();
    return text;
}

QByteArray frameWith(QByteArrayView instead)
{
    QByteArray out;
    out.reserve(frameBefore().size() + instead.size() + frameAfter().size());
    out.append(frameBefore()).append(instead).append(frameAfter());
    return out;
}

void checkFollowed(QByteArrayView input)
{
    static const QByteArray base = [] {
        QByteArray out = frameWith(record(kChanged));
        out.insert(out.size() - 1, QByteArray(16 * 1024, ' '));
        return out;
    }();
    static const DecodedFrame held = [] {
        DecodedFrame decoded = decodeServerMessage(base, {}, {});
        decoded.texts.at(0)->prepare();
        // The held text can be followed: the inputs go through the decoder by what changed.
        const auto next = decoded.texts.at(0)->next(base, base.indexOf(R"({"cards")"));
        check(next && next->same);
        return decoded;
    }();
    static const JSON heldValue
        = std::get<QueryUpdated>(std::get<Transition>(*held.message).modifications[0]).value;
    const QByteArray frame = frameWith(input);
    const auto plain = decodeServerMessage(QByteArrayView(frame));
    const DecodedFrame followed = decodeServerMessage(frame, {{0, heldValue}}, held.texts);
    check(bool(plain) == bool(followed.message));
    if (!plain)
        return;
    check(plain->index() == followed.message->index());
    const auto *a = std::get_if<Transition>(&*plain);
    if (!a)
        return;
    const auto &b = std::get<Transition>(*followed.message);
    check(a->modifications.size() == b.modifications.size());
    for (size_t i = 0; i < a->modifications.size(); ++i) {
        check(a->modifications[i].index() == b.modifications[i].index());
        const auto *x = std::get_if<QueryUpdated>(&a->modifications[i]);
        const auto *y = std::get_if<QueryUpdated>(&b.modifications[i]);
        check(!x || (x->queryId == y->queryId && x->value.rawUtf8() == y->value.rawUtf8()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFollowed(input);
    const auto message = decodeServerMessage(input);
    if (!message)
        return 0;
    if (const auto *transition = std::get_if<Transition>(&*message)) {
        checkTimestamp(transition->startVersion.ts);
        checkTimestamp(transition->endVersion.ts);
        LocalQuerySet queries;
        int delivered = 0;
        const auto count = [&delivered](const JSON &) { ++delivered; };
        queries.subscribe(QStringLiteral("a:b"), "{}", count, {});
        queries.subscribe(QStringLiteral("a:b"), "{}", count, {});
        queries.subscribe(QStringLiteral("c:d"), R"({"x":1})", count, {});
        (void)queries.fullSet();
        for (const auto &modification : transition->modifications) {
            if (const auto *update = std::get_if<QueryUpdated>(&modification)) {
                const auto first = queries.applyUpdate(*update);
                // The same result twice in a row is never news.
                check(queries.applyUpdate(*update).empty());
                check(first.size() <= 2);
            } else if (const auto *failure = std::get_if<QueryFailed>(&modification)) {
                if (const auto failed = queries.applyFailure(*failure))
                    check(!queries.query(failure->queryId));
            }
        }
        (void)queries.takePending();
    } else if (const auto *response = std::get_if<MutationResponse>(&*message)) {
        check(response->success == response->ts.has_value());
        if (response->ts)
            checkTimestamp(*response->ts);
    }
    return 0;
}
