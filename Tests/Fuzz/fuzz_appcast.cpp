// Feeds arbitrary bytes to the update feed reader, and pieces of them to the version order and the
// choice of the release to offer.
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "Platform/Appcast.h"

using namespace tarnu;

namespace {
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool isWeb(const QUrl &url)
{
    return url.scheme() == u"https" || url.scheme() == u"http";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The version order is a total preorder's skeleton at least: reflexive and antisymmetric.
    const QString text = QString::fromUtf8(bytes);
    const qsizetype middle = text.size() / 2;
    const QString a = text.left(middle);
    const QString b = text.mid(middle);
    check(compareVersions(a, a) == 0);
    check(compareVersions(a, b) == -compareVersions(b, a));

    static const QUrl feed(QStringLiteral("https://updates.example.invalid/desktop/appcast.xml"));
    const auto items = parseAppcast(bytes, feed, u"ar");
    if (!items)
        return 0;
    for (const AppcastItem &item : *items) {
        check(!item.version.isEmpty());
        check(!item.displayVersion.isEmpty());
        check(isWeb(item.downloadUrl) && !item.downloadUrl.host().isEmpty());
        check(item.releaseNotesUrl.isEmpty() || isWeb(item.releaseNotesUrl));
    }

    AppcastContext context;
    context.installedVersion = a;
    context.systemVersion = QStringLiteral("6.1.0");
    context.background = size % 2 == 0;
    context.now = QDateTime::fromSecsSinceEpoch(1787306400);
    context.rolloutGroup = int(size % 7);
    const AppcastSelection selection = selectUpdate(*items, context);
    if (selection.update) {
        check(compareVersions(a, selection.update->version) < 0);
        check(items->contains(*selection.update));
    }
    check(!selection.update || selection.latest);
    return 0;
}
