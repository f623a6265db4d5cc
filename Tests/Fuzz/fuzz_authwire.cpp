// Feeds arbitrary bytes to what the authentication client reads from outside: error bodies, the
// client and user of the service's answers, a session token's expiry, and the credential read
// back from the keyring (which must survive being written and read again unchanged).
#include <cstddef>
#include <cstdint>

#include "Platform/AuthWire.h"
#include "TarnuCore/JSON/JSON.h"

using namespace tarnu;
using namespace tarnu::authwire;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool sameSession(const std::optional<CurrentSession> &a, const std::optional<CurrentSession> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->sessionId == b->sessionId && a->user == b->user;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    (void)meansSignedOut(401, errorCode(bytes));
    (void)expiryOf(QString::fromUtf8(bytes));

    if (const std::optional<JSON> parsed = JSON::parse(bytes)) {
        for (const JSON &client : {*parsed, (*parsed)["response"], (*parsed)["client"]}) {
            if (const auto current = currentSession(client))
                check(!current->sessionId.isEmpty());
        }
        const AuthUser user = userFrom(*parsed);
        check(userFrom(userJson(user)) == user);
    }

    if (const auto stored = readCredential(bytes)) {
        const QByteArray written = writeCredential(*stored);
        if (stored->clientToken.isEmpty()) {
            check(written.isEmpty());
        } else {
            const auto again = readCredential(written);
            check(again.has_value());
            check(again->clientToken == stored->clientToken);
            check(sameSession(again->session, stored->session));
        }
    }
    return 0;
}
