// Loads people's pictures for avatars, safely: only https (or http to this machine, for the
// development server), raster pictures only, a byte cap, a pixel cap checked before decoding, and
// time limits on the transfer (between bytes and overall) and the decode.
// Anything that fails yields a null image and the avatar keeps its initials; an address that
// failed is not fetched again while the client runs.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnu {

class AvatarImages final : public QObject {
    Q_OBJECT
public:
    static AvatarImages *shared();
    explicit AvatarImages(QObject *parent = nullptr);

    // Whether an avatar with this image address loads a picture: an address is present, is not
    // the sign-in service's generated placeholder, parses as a URL and may be fetched.
    static bool shouldLoad(const std::optional<QString> &url);
    // https anywhere; plain http only to a loopback host.
    static bool allowedUrl(const QUrl &url);

    // Fetches and decodes `url`; `done` runs on the main thread with the picture or a null image,
    // unless `context` is gone by then. Pictures already decoded come from memory (still later,
    // never inside this call).
    void load(const QUrl &url, QObject *context, std::function<void(const QImage &)> done);

    // The picture format the bytes begin with ("png", "jpeg", "gif", "webp"); empty for anything
    // else, which is never decoded.
    static QByteArray pictureFormat(const QByteArray &bytes);
    // Decodes a picture of those formats within the pixel caps; a null image when it is not one,
    // is too large, or `stop` is set before or while it decodes.
    static QImage decodePicture(const QByteArray &bytes, const std::atomic<bool> &stop);

    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxSide = 4096; // larger pictures are refused before decoding
    static constexpr int kDecodedSide = 256; // decoded pictures are scaled to at most this
    int transferTimeoutMs = 15000; // without a byte
    int loadDeadlineMs = 20000; // the whole transfer, however the bytes arrive
    int decodeTimeoutMs = 3000;

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(const QImage &)> done;
    };
    void finish(const QString &key, const QImage &image);
    void decode(const QString &key, QByteArray bytes);

    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, QList<Waiter>> m_waiting;
    QCache<QString, QImage> m_images;
    QSet<QString> m_failed;
};

} // namespace tarnu
