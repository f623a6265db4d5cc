// Feeds arbitrary bytes as the answer of the sign-in code exchange: only a 200 answer whose body
// is a JSON object with a text "ticket" yields a ticket.
#include <cstddef>
#include <cstdint>

#include "Tarnu/Session/BrowserSignIn.h"
#include "TarnuCore/JSON/JSON.h"

using namespace tarnu;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> ticket = signin::ticketFrom(200, body);
    if (ticket) {
        const std::optional<JSON> parsed = JSON::parse(body);
        check(parsed && parsed->isObject() && (*parsed)["ticket"].isString());
        check((*parsed)["ticket"].toString() == *ticket);
    }
    for (int status : {0, 201, 302, 400, 500})
        check(!signin::ticketFrom(status, body));
    return 0;
}
