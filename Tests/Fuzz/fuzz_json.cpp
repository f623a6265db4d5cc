// Fuzzes JSON::parse: any input either is not JSON or gives a value whose raw text parses back to
// an equal value with the same raw text; lookups, id and the Qt bridge never fail on it.
#include <QJsonValue>

#include <cstdint>
#include <cstdlib>

#include "TarnuCore/JSON/JSON.h"

using tarnu::JSON;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto first = JSON::parse(QByteArrayView(data, qsizetype(size)));
    if (!first)
        return 0;
    // Decoding never yields NaN, so every decoded value equals itself.
    if (!(*first == *first))
        std::abort();

    const QByteArray raw = first->rawUtf8();
    const auto second = JSON::parse(raw);
    if (!second || !(*second == *first) || second->rawUtf8() != raw)
        std::abort();

    (void)first->id();
    for (const auto &[key, value] : first->members()) {
        if (!((*first)[key] == value))
            std::abort();
    }
    for (const JSON &element : *first)
        (void)element.id();
    if (!(JSON::fromQJsonValue(first->toQJsonValue()) == *first))
        std::abort();
    return 0;
}
