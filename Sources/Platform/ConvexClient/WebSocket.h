// The sync client's WebSocket (RFC 6455, client side, text and binary messages, no extensions)
// over a TCP or TLS socket. Qt 6.4's QWebSocket refuses the close codes 1012 and 1013 and loses
// their reason, which is what the backend's "overloaded, try again later" close carries: the
// reconnect wait depends on it, so the client reads close frames itself.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;

namespace tarnu::sync {

class WebSocket final : public QObject {
    Q_OBJECT
public:
    // No status code in the close frame.
    static constexpr int kNoStatus = 1005;
    // The connection ended without a close frame (or never opened).
    static constexpr int kAbnormal = 1006;

    explicit WebSocket(QObject *parent = nullptr);
    ~WebSocket() override;

    // Opens a ws:// or wss:// address, sending the request's raw headers with the upgrade.
    void open(const QNetworkRequest &request);
    // Ends at once, without a close handshake; emits nothing.
    void abort();
    void sendTextMessage(const QString &text);

    // A message (or frame) longer than this ends the connection with 1009.
    void setMaxAllowedIncomingMessageSize(qint64 bytes) { m_maxMessage = bytes; }
    // A text message sent in several frames and at least this long comes as its frames'
    // payloads (textPiecesReceived), for the reader to put together off the main thread; 0 (the
    // default): every message comes whole.
    void setPiecesFrom(qint64 bytes) { m_piecesFrom = bytes; }

    // What the server's close frame said; kAbnormal when it sent none.
    int closeCode() const { return m_closeCode; }
    QString closeReason() const { return m_closeReason; }

    // The handshake's accept value for a key.
    static QByteArray acceptFor(const QByteArray &key);

Q_SIGNALS:
    void connected();
    // A text message as it came, in UTF-8. Its encoding is checked by whoever reads it (the sync
    // messages' JSON decoder refuses invalid UTF-8), off the main thread for large ones.
    void textMessageReceived(const QByteArray &utf8);
    void binaryMessageReceived(const QByteArray &bytes);
    // A long text message in several frames, as their payloads in order (see setPiecesFrom).
    void textPiecesReceived(const QList<QByteArray> &pieces);
    // Once, however the connection ended (close frame, error, refused handshake).
    void disconnected();

private:
    enum class State { Idle, Handshake, Open, Closing, Closed };

    void onReadyRead();
    bool readHandshake();
    // Reads the frames that have come, as far as they have.
    void readFrames();
    // Each false when the frame has not come whole yet, or was refused (the socket is failed).
    bool readHeader();
    bool readPayload();
    // Reads the header's bytes up to `size` as they come; true once they are in.
    bool takeHeader(int size);
    // What a whole frame means; false when reading ends with it (a close, a fault).
    bool handleFrame(quint8 opcode, QByteArray payload);
    void handleClose(const QByteArray &payload);
    void handleData(QByteArray payload);
    void deliver(quint8 kind, const QByteArray &message);
    // Copies up to `count` unread bytes to `to` (the rest of the handshake's read first, then the
    // socket's); returns how many.
    qint64 take(char *to, qint64 count);
    void sendFrame(quint8 opcode, const QByteArray &payload);
    void fail(int code, const QString &reason);
    void finish();

    QPointer<QTcpSocket> m_socket;
    State m_state = State::Idle;
    QByteArray m_key;
    QByteArray m_buffer; // the handshake's answer and whatever came with it
    qsizetype m_bufferRead = 0; // how much of m_buffer has been read
    // The frame being read: its header as far as it came, then its payload.
    char m_header[10] = {};
    int m_headerSize = 0;
    bool m_inPayload = false;
    bool m_fin = false;
    quint8 m_opcode = 0;
    qsizetype m_left = 0; // payload bytes still to come
    QByteArray m_payload; // the frame's payload, read in place
    QList<QByteArray> m_pieces; // the earlier frames of a message in several
    qsizetype m_piecesSize = 0;
    quint8 m_messageOpcode = 0;
    qint64 m_maxMessage = 64 * 1024 * 1024;
    qint64 m_piecesFrom = 0;
    int m_closeCode = kAbnormal;
    QString m_closeReason;
};

} // namespace tarnu::sync
