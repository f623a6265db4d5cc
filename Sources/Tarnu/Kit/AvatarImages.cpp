#include "Tarnu/Kit/AvatarImages.h"

#include "TarnuCore/Presence.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace tarnu {

namespace {

// The picture's bytes as a device that stops answering once the decode is called off: the
// decoders read as they go, so a read that fails ends their work instead of letting it run on.
class StoppableBuffer final : public QIODevice {
public:
    StoppableBuffer(const QByteArray &bytes, const std::atomic<bool> &stop)
        : m_bytes(bytes)
        , m_stop(stop)
    {
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_stop.load(std::memory_order_relaxed))
            return -1;
        const qint64 at = pos();
        const qint64 n = std::min(maxSize, qint64(m_bytes.size()) - at);
        if (n <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + at, size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    const std::atomic<bool> &m_stop;
};

// Whether a GIF's decoder would work within `maxSide` on each side and `maxPixels` in all, read
// from its blocks without decoding anything. It works at the size of the screen and of every
// frame on it, which may reach past the screen (the reader declares only one of these sizes),
// and decodes at that size whole, in one go, whatever size it is asked for. A GIF whose blocks are
// not laid out as the format says is refused; one that ends early is judged by the blocks it has,
// which are all the decoder would see.
bool gifFits(QByteArrayView gif, int maxSide, qint64 maxPixels)
{
    const qsizetype size = gif.size();
    const auto byte = [&gif](qsizetype i) { return int(uchar(gif[i])); };
    const auto number = [&byte](qsizetype i) { return byte(i) | (byte(i + 1) << 8); };
    // The bytes of the colour table that follows a screen or frame with these flags.
    const auto colourTable = [](int flags) { return (flags & 0x80) ? 3 * (2 << (flags & 0x07)) : 0; };
    // Past a run of sub-blocks from i: each a length byte and that many bytes, ended by a zero.
    const auto pastSubBlocks = [&byte, size](qsizetype i) {
        while (i < size && byte(i) != 0)
            i += 1 + byte(i);
        return i + 1;
    };
    constexpr qsizetype kScreen = 6; // after the signature: width, height, flags, two more bytes
    if (size < kScreen + 7)
        return false;
    int width = number(kScreen);
    int height = number(kScreen + 2);
    const auto fits = [&](int right, int bottom) {
        width = std::max(width, right);
        height = std::max(height, bottom);
        return width <= maxSide && height <= maxSide && qint64(width) * height <= maxPixels;
    };
    if (!fits(width, height))
        return false;
    qsizetype i = kScreen + 7 + colourTable(byte(kScreen + 4));
    while (i < size) {
        switch (byte(i)) {
        case 0x21: // an extension: its label, then its sub-blocks
            i = pastSubBlocks(i + 2);
            break;
        case 0x2c: { // a frame: where it lies and its size, its colours, its code size, its data
            constexpr qsizetype kFrame = 9;
            if (size - (i + 1) < kFrame)
                return true;
            if (!fits(number(i + 1) + number(i + 5), number(i + 3) + number(i + 7)))
                return false;
            i = pastSubBlocks(i + 1 + kFrame + colourTable(byte(i + kFrame)) + 1);
            break;
        }
        case 0x3b: // the end of the picture
            return true;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray AvatarImages::pictureFormat(const QByteArray &bytes)
{
    // Told by the first bytes, never by the address or the server's content type. Vector and
    // container formats (SVG, ICO, TIFF…) are not pictures here: their declared size says nothing
    // about the work or memory a decode takes.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "webp";
    return {};
}

QImage AvatarImages::decodePicture(const QByteArray &bytes, const std::atomic<bool> &stop)
{
    const QByteArray format = pictureFormat(bytes);
    if (format.isEmpty())
        return {};
    // The reader declares only the first frame's size, while its decoder allocates for more, in
    // one go that the stop flag cannot end.
    if (format == "gif" && !gifFits(bytes, kMaxSide, kMaxWholePixels))
        return {};
    StoppableBuffer buffer(bytes, stop);
    // Unbuffered: every read the decoder makes reaches readData(), and so the stop check.
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&buffer, format);
    // Only the decoder for the format the bytes begin with: never one chosen from the content.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A picture that does not say its size, or says one this large, is not decoded at all.
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return {};
    if (size.width() > kDecodedSide || size.height() > kDecodedSide)
        reader.setScaledSize(size.scaled(kDecodedSide, kDecodedSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull() || stop.load())
        return {};
    // What a picture says of its size need not be what it decodes to (a GIF's frame may be
    // larger than its screen): the decoded picture is held to the same caps.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        return {};
    if (image.width() > kDecodedSide || image.height() > kDecodedSide)
        image = image.scaled(kDecodedSide, kDecodedSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

AvatarImages *AvatarImages::shared()
{
    static AvatarImages *instance = new AvatarImages;
    return instance;
}

AvatarImages::AvatarImages(QObject *parent)
    : QObject(parent)
    , m_images(8 * 1024)
{
}

bool AvatarImages::allowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool AvatarImages::shouldLoad(const std::optional<QString> &url)
{
    if (!url || Presence::isPlaceholder(url))
        return false;
    const QUrl parsed(*url, QUrl::StrictMode);
    return parsed.isValid() && allowedUrl(parsed);
}

void AvatarImages::load(const QUrl &url, QObject *context, std::function<void(const QImage &)> done)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    if (!allowedUrl(url) || m_failed.contains(key)) {
        QTimer::singleShot(0, context, [done] { done(QImage()); });
        return;
    }
    if (const QImage *cached = m_images.object(key)) {
        const QImage image = *cached;
        QTimer::singleShot(0, context, [done, image] { done(image); });
        return;
    }
    const bool started = m_waiting.contains(key);
    m_waiting[key].append({context, std::move(done)});
    if (started)
        return;
    const QString host = hostKey(url);
    m_hosts[host].queued.append(url);
    startQueued(host);
}

QString AvatarImages::hostKey(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QLatin1String("://") + url.host().toLower() + u':'
        + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

void AvatarImages::startQueued(const QString &hostKey)
{
    for (;;) {
        // Found again each time: what a start or a call-off runs may add hosts to the table.
        const auto host = m_hosts.find(hostKey);
        if (host == m_hosts.end())
            return;
        if (host->queued.isEmpty() || host->loads >= kHostLoads)
            break;
        if (host->going.size() >= kHostLoadsInAll) {
            QNetworkReply *calledOff = callOffSlowest(*host);
            if (!calledOff)
                break;
            calledOff->abort();
            continue;
        }
        start(host->queued.takeFirst(), hostKey);
    }
    const auto host = m_hosts.find(hostKey);
    if (host->queued.isEmpty() && host->going.isEmpty())
        m_hosts.erase(host);
}

QNetworkReply *AvatarImages::callOffSlowest(Host &host)
{
    // The first started is the one going longest.
    for (const std::shared_ptr<Going> &going : std::as_const(host.going)) {
        if (!going->slow)
            continue;
        if (going->since.elapsed() < callOffAfterMs)
            return nullptr;
        going->calledOff = true;
        release(host, going);
        return going->reply;
    }
    return nullptr;
}

void AvatarImages::release(Host &host, const std::shared_ptr<Going> &going)
{
    if (!host.going.removeOne(going))
        return;
    if (!going->slow)
        --host.loads;
}

void AvatarImages::start(const QUrl &url, const QString &hostKey)
{
    constexpr int kConnectionsPerHost = 6; // the network layer's own limit
    QNetworkAccessManager *network = nullptr;
    for (QNetworkAccessManager *candidate : std::as_const(m_networks)) {
        if (m_networkLoads[candidate].value(hostKey) < kConnectionsPerHost) {
            network = candidate;
            break;
        }
    }
    if (!network) {
        network = new QNetworkAccessManager(this);
        m_networks.append(network);
    }
    ++m_networkLoads[network][hostKey];

    const QString key = url.toString(QUrl::FullyEncoded);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // Every hop of a redirect must pass the same test as the first address.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = network->get(request);
    auto going = std::make_shared<Going>();
    going->reply = reply;
    going->since.start();
    Host &host = m_hosts[hostKey];
    ++host.loads;
    host.going.append(going);
    // The transfer timeout restarts with every byte: a host that drips bytes is cut off here.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(loadDeadlineMs);
    // A slow load leaves its place in the host's budget to the next one queued, and later, when
    // the host has no place left, its place in all.
    auto *slowTimer = new QTimer(reply);
    slowTimer->setSingleShot(true);
    connect(slowTimer, &QTimer::timeout, this, [this, hostKey, going] {
        auto host = m_hosts.find(hostKey);
        if (host == m_hosts.end() || !host->going.contains(going))
            return;
        going->slow = true;
        --host->loads;
        startQueued(hostKey);
    });
    slowTimer->start(slowAfterMs);
    auto *callOffTimer = new QTimer(reply);
    callOffTimer->setSingleShot(true);
    connect(callOffTimer, &QTimer::timeout, this, [this, hostKey] { startQueued(hostKey); });
    callOffTimer->start(std::max(slowAfterMs, callOffAfterMs));
    // Owned by the reply's handlers, so a load that never finishes (the loader going first) frees it.
    const auto bytes = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        if (allowedUrl(to))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, bytes] {
        bytes->append(reply->readAll());
        if (bytes->size() > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, bytes, key, hostKey, network, going, slowTimer, callOffTimer] {
            reply->deleteLater();
            slowTimer->stop();
            callOffTimer->stop();
            --m_networkLoads[network][hostKey];
            release(m_hosts[hostKey], going);
            // The next load of the host starts once this one's outcome is known.
            QTimer::singleShot(0, this, [this, hostKey] { startQueued(hostKey); });
            QByteArray data = std::move(*bytes);
            if (going->calledOff) {
                // Not the picture's fault: asked again, it is fetched again.
                finish(key, QImage(), false);
                return;
            }
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))
                || data.isEmpty() || data.size() > kMaxBytes) {
                finish(key, QImage());
                return;
            }
            decode(key, std::move(data));
        });
}

void AvatarImages::decode(const QString &key, QByteArray bytes)
{
    auto *watcher = new QFutureWatcher<QImage>(this);
    auto *deadline = new QTimer(watcher);
    deadline->setSingleShot(true);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // A decode that takes too long is called off: the worker's next read fails, so it stops
    // working as well as being no longer waited for. The avatar keeps its initials.
    connect(deadline, &QTimer::timeout, this, [this, watcher, key, stop] {
        stop->store(true);
        watcher->disconnect(this);
        finish(key, QImage());
        connect(watcher, &QFutureWatcher<QImage>::finished, watcher, &QObject::deleteLater);
    });
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        if (!image.isNull())
            m_images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
        finish(key, image);
    });
    watcher->setFuture(QtConcurrent::run(
        [stop](const QByteArray &data) { return decodePicture(data, *stop); }, std::move(bytes)));
    deadline->start(decodeTimeoutMs);
}

void AvatarImages::finish(const QString &key, const QImage &image, bool remember)
{
    if (image.isNull() && remember)
        m_failed.insert(key);
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter &w : waiters) {
        if (w.context && w.done)
            w.done(image);
    }
}

} // namespace tarnu
