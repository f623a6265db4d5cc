// Feeds arbitrary bytes to the sync protocol's server-message decoder, and what decodes into the
// client's query bookkeeping.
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto message
        = decodeServerMessage(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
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
