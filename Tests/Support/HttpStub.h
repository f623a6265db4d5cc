// A tiny HTTP/1.1 server on loopback for tests: it records each request and answers it through a
// handler the test sets. One request per connection.
//
//     HttpStub server;
//     server.setHandler([](const HttpStub::Request &r) { return HttpStub::Response::json(200,
//     R"({"ticket":"t"})"); }); QUrl base = server.url();                      // http://127.0.0.1:<port>
//     ...
//     QCOMPARE(server.requests().first().path, "/desktop-auth/exchange");
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace tarnu {

class HttpStub final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path; // decoded
        QString query; // as sent
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    };
    struct Response {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Close the connection without answering (a transport failure for the client).
        bool drop = false;
        // Answer only after this long.
        int delayMs = 0;

        static Response json(int status, QByteArray body)
        {
            Response r;
            r.status = status;
            r.body = std::move(body);
            r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
            return r;
        }
        static Response dropped()
        {
            Response r;
            r.drop = true;
            return r;
        }
        Response &withHeader(QByteArray name, QByteArray value)
        {
            headers.append(std::pair<QByteArray, QByteArray>(std::move(name), std::move(value)));
            return *this;
        }
    };
    using Handler = std::function<Response(const Request &)>;

    explicit HttpStub(QObject *parent = nullptr);
    ~HttpStub() override;

    QUrl url() const;
    quint16 port() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived();

private:
    void serve(QTcpSocket *socket);

    QTcpServer *m_server;
    Handler m_handler;
    QList<Request> m_requests;
};

} // namespace tarnu
