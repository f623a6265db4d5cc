// Feeds arbitrary bytes to the single-instance socket's reader, as a later launch (or anything
// else able to reach the socket) would send them: only URLs of the app's scheme get through, and
// no more of them than one hand-over may carry.
#include <cstddef>
#include <cstdint>

#include "Platform/Desktop/SingleInstance.h"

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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The reader takes the text before the first blank line.
    const qsizetype end = bytes.indexOf("\n\n");
    const QByteArray message = end < 0 ? bytes : bytes.left(end);
    const auto urls = SingleInstance::readHandOver(message);
    if (!urls)
        return 0;
    check(message.startsWith("tarnu-open 1"));
    check(urls->size() <= SingleInstance::kMaxUrls);
    for (const QUrl &url : *urls)
        check(SingleInstance::isAppUrl(url));
    return 0;
}
