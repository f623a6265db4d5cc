// The web site's desktop sign-in page and the backend's code exchange (an HTTP action).
#pragma once

#include "Server.h"

namespace tarnu::devserver {

class SignInPages : public Endpoint {
public:
    explicit SignInPages(Server &server)
        : m_server(server)
    {
    }
    std::optional<HttpResponse> handle(const HttpRequest &request) override;

private:
    HttpResponse signInPage(const HttpRequest &request);
    HttpResponse exchange(const HttpRequest &request);

    Server &m_server;
};

} // namespace tarnu::devserver
