// The authentication service's frontend API in native mode: /v1/client, ticket sign-in, session
// tokens and sign-out, with the client token carried in the Authorization header.
#pragma once

#include "Server.h"

namespace tarnu::devserver {

class FrontendApi : public Endpoint {
public:
    explicit FrontendApi(Server &server)
        : m_server(server)
    {
    }
    std::optional<HttpResponse> handle(const HttpRequest &request) override;

private:
    HttpResponse route(const HttpRequest &request, const QByteArray &method);
    HttpResponse signIn(const HttpRequest &request, AuthService::Client *client);
    HttpResponse sessionCall(const QStringList &parts, const QByteArray &method, AuthService::Client *client);

    Server &m_server;
};

} // namespace tarnu::devserver
