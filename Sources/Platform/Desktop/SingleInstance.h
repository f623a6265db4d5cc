// One running client per user. A later launch hands the tarnu:// URLs it was opened with to the
// running client over a local socket and exits; a launch without URLs asks it to come forward.
#pragma once

#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace tarnu {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // Limits of one hand-over: bytes on the wire, URLs, and how long it may take.
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;
    static constexpr int kMaxUrls = 16;
    static constexpr int kConnectionTimeoutMs = 5000;

    enum class Role {
        Primary, // this process is the running client and listens for later launches
        HandedOver, // the running client took the URLs: this process should exit
        Alone, // neither worked (no runtime folder, socket trouble): run without hand-over
    };

    // <user runtime folder>/<bundle id>-<uid>.socket; the lock file sits beside it.
    static QString defaultSocketPath();
    // The launch arguments that are URLs of the app's scheme, in order.
    static QList<QUrl> appUrls(const QStringList &arguments);
    static bool isAppUrl(const QUrl &url);
    // The URLs of one hand-over message (the text before its blank line): the header line, then
    // one URL a line. None when the header is wrong; URLs not of the app's scheme are left out.
    static std::optional<QList<QUrl>> readHandOver(const QByteArray &message);

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running client, or hands `urls` to the one that runs. Blocks for at most
    // `timeoutMs` while a running client starts up. Needs no application object: call it first.
    Role claim(const QList<QUrl> &urls, int timeoutMs = 3000);
    // As the running client, opens the way in for later launches; needs the application object.
    // False when the socket cannot be set up (then later launches run on their own).
    bool listen();

    // The sending side alone: delivers `urls` to the client listening at `socketPath` and waits for
    // its acknowledgement. Blocking; true when the running client took them.
    static bool handOver(const QString &socketPath, const QList<QUrl> &urls, int timeoutMs);

    const QString &socketPath() const { return m_socketPath; }

Q_SIGNALS:
    // A URL of the app's scheme from a later launch, on this object's thread.
    void urlReceived(const QUrl &url);
    // A later launch without URLs.
    void activationRequested();

private:
    void accept();
    void read(QLocalSocket *socket);

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace tarnu
