#include "Tarnu/Kit/AvatarImages.h"

#include "TarnuCore/Presence.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace tarnu {

namespace {

QImage decodeBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A picture that does not say its size, or says one this large, is not decoded at all.
    if (!size.isValid() || size.width() > AvatarImages::kMaxSide || size.height() > AvatarImages::kMaxSide)
        return {};
    if (size.width() > AvatarImages::kDecodedSide || size.height() > AvatarImages::kDecodedSide)
        reader.setScaledSize(
            size.scaled(AvatarImages::kDecodedSide, AvatarImages::kDecodedSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

AvatarImages *AvatarImages::shared()
{
    static AvatarImages *instance = new AvatarImages;
    return instance;
}

AvatarImages::AvatarImages(QObject *parent)
    : QObject(parent)
    , m_images(8 * 1024)
{
    m_network = new QNetworkAccessManager(this);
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
    if (!allowedUrl(url)) {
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

    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // Every hop of a redirect must pass the same test as the first address.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_network->get(request);
    auto *bytes = new QByteArray;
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
    connect(reply, &QNetworkReply::finished, this, [this, reply, bytes, key] {
        reply->deleteLater();
        QByteArray data = std::move(*bytes);
        delete bytes;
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
    // A decode that takes too long is given up: the avatar keeps its initials. The worker still
    // ends on its own, bounded by the pixel cap, and its result is dropped.
    connect(deadline, &QTimer::timeout, this, [this, watcher, key] {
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
    watcher->setFuture(QtConcurrent::run(decodeBytes, std::move(bytes)));
    deadline->start(decodeTimeoutMs);
}

void AvatarImages::finish(const QString &key, const QImage &image)
{
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter &w : waiters) {
        if (w.context && w.done)
            w.done(image);
    }
}

} // namespace tarnu
