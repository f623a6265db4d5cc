// Feeds arbitrary bytes to the avatar picture decoder, as a picture host could send them: only
// the four raster formats are decoded, never a picture wider or taller than the cap, and what is
// decoded comes out no larger than an avatar draws it.
#include <cstddef>
#include <cstdint>

#include <QCoreApplication>

#include "Tarnu/Kit/AvatarImages.h"

using namespace tarnu;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The decoders of some formats are plugins, found through the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(AvatarImages::kMaxBytes))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::atomic<bool> go(false);
    const QImage image = AvatarImages::decodePicture(bytes, go);
    check(image.isNull() || !AvatarImages::pictureFormat(bytes).isEmpty());
    check(image.width() <= AvatarImages::kDecodedSide && image.height() <= AvatarImages::kDecodedSide);
    return 0;
}
