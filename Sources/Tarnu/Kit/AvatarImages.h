// Loads people's pictures for avatars, safely: only https (or http to this machine, for the
// development server), raster pictures only, a byte cap, a pixel cap checked before decoding, and
// time limits on the transfer (between bytes and overall) and the decode.
// Anything that fails yields a null image and the avatar keeps its initials; an address that
// failed is not fetched again while the client runs.
// Each host gets a few loads at a time, queued here (the network layer would hold the rest
// behind its own few connections to the host, their time limits running): a load still going
// after `slowAfterMs` stops counting, so pictures that come slowly never keep the others waiting.
// When the host's every place is taken, the slow load going longest, once it has gone
// `callOffAfterMs`, is called off for the next one queued: however many pictures of a host come
// slowly, the others wait a few seconds at most.
#pragma once

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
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
    // Pictures a decoder takes whole, at their full size, between two reads (GIF) are held to
    // this many pixels, so that a decode stops soon after it is called off: 4 MB, tens of ms.
    static constexpr qint64 kMaxWholePixels = 1024 * 1024;
    // Loads of one host at a time that are not slow yet, and in all.
    static constexpr int kHostLoads = 4;
    static constexpr int kHostLoadsInAll = 12;
    int transferTimeoutMs = 15000; // without a byte
    int loadDeadlineMs = 20000; // the whole transfer from its start, however the bytes arrive
    int slowAfterMs = 1000; // a load going on this long leaves its place to the next
    int callOffAfterMs = 3000; // a slow load going on this long gives up its place when none is left
    int decodeTimeoutMs = 3000;

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(const QImage &)> done;
    };
    struct Going {
        QNetworkReply *reply = nullptr;
        QElapsedTimer since;
        bool slow = false;
        bool calledOff = false;
    };
    struct Host {
        QList<QUrl> queued;
        int loads = 0; // started and not slow yet
        // Started and not finished, the first started first.
        QList<std::shared_ptr<Going>> going;
    };
    // The host's key: scheme, host and port, as the network layer pools its connections.
    static QString hostKey(const QUrl &url);
    void startQueued(const QString &hostKey);
    void start(const QUrl &url, const QString &hostKey);
    // The slow load going longest when it has gone callOffAfterMs, marked called off and no
    // longer holding a place, for the caller to abort; else none.
    QNetworkReply *callOffSlowest(Host &host);
    // The load no longer holds a place of its host (again: no effect).
    static void release(Host &host, const std::shared_ptr<Going> &going);
    // `remember`: a picture that failed is not fetched again.
    void finish(const QString &key, const QImage &image, bool remember = true);
    void decode(const QString &key, QByteArray bytes);

    // The network layer opens at most six connections to one host: the loads are spread over as
    // many managers as kHostLoadsInAll needs, so that a started load is never queued there.
    QList<QNetworkAccessManager *> m_networks;
    QHash<QNetworkAccessManager *, QHash<QString, int>> m_networkLoads;
    QHash<QString, Host> m_hosts;
    QHash<QString, QList<Waiter>> m_waiting;
    QCache<QString, QImage> m_images;
    QSet<QString> m_failed;
};

} // namespace tarnu
