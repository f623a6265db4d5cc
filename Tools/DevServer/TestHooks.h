// POST /_test/<hook>: faults and state changes that tests drive over loopback.
#pragma once

#include "Server.h"

#include <functional>

namespace tarnu::devserver {

class TestHooks : public Endpoint {
public:
    using Hook = std::function<HttpResponse(const QJsonObject &body)>;

    explicit TestHooks(Server &server);
    std::optional<HttpResponse> handle(const HttpRequest &request) override;

    // Other parts of the server add their own hooks (sign-in, the auth service).
    void add(const QString &name, Hook hook);

private:
    HttpResponse forSessions(const QJsonObject &body, const std::function<void(SyncSession *)> &apply);
    HttpResponse run(FunctionKind kind, const QJsonObject &body);

    Server &m_server;
    QHash<QString, Hook> m_hooks;
};

} // namespace tarnu::devserver
