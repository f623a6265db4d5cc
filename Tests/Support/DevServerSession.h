// The environment of a session that signs in against tarnu-devserver at `httpBase`, the way the
// application builds it: the real authentication client (keeping its credential in `keyring`) and
// the real sync client, filling `backend`. The caller sets the clock and the browser hooks.
#pragma once

#include <QString>
#include <QUrl>

#include <memory>

#include "Platform/AuthClient.h"
#include "Platform/ConvexClient/ConvexClient.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Session/Session.h"

namespace tarnu::testing {

inline Session::Environment devServerEnvironment(
    const QString &httpBase, Backend *backend, std::shared_ptr<CredentialStore> keyring)
{
    Session::Environment environment;
    environment.deploymentUrl = QUrl(httpBase);
    environment.httpActionsUrl = QUrl(httpBase);
    environment.site = QUrl(httpBase);
    environment.publishableKey = QStringLiteral("pk_test_MTI3LjAuMC4xOjgxODck");
    environment.bundleId = QStringLiteral("app.tarnu.test");
    environment.backend = backend;
    AuthClientOptions authOptions;
    authOptions.baseUrl = QUrl(httpBase);
    authOptions.store = std::move(keyring);
    environment.auth = std::make_shared<AuthClient>(authOptions);
    environment.makeClient
        = [](const QUrl &url, std::shared_ptr<TokenProvider> tokens) -> std::unique_ptr<BackendClient> {
        return std::make_unique<ConvexClient>(url, std::move(tokens));
    };
    return environment;
}

} // namespace tarnu::testing
