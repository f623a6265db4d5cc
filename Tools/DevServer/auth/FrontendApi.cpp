/*
 * Serves the /v1 frontend API that native clients of the sign-in service call. handle screens each
 * request by path, then by the test throttle, then by the _is_native flag, and maps a POST with a
 * _method=DELETE override to DELETE before route dispatches on the path segments. route resolves
 * the bearer token to a client, which may be null, and hands off to the environment answer, client
 * creation or deletion, signIn for ticket sign-ins, or sessionCall for per-session actions.
 * Whenever a client gets a new token, it is returned in the Authorization response header, and
 * most successful answers wrap their payload in a {response, client} envelope.
 */
#include "auth/FrontendApi.h"

#include <QDateTime>
#include <QJsonArray>

namespace tarnu::devserver {

namespace {

// Each error carries one entry whose long_message repeats message. meta.param_name is added only
// when a parameter is named, and every error gets a random trace id.
HttpResponse apiError(int status, const QString &code, const QString &message, const QString &param = {})
{
    QJsonObject error {{QStringLiteral("code"), code}, {QStringLiteral("message"), message},
        {QStringLiteral("long_message"), message}};
    if (!param.isEmpty())
        error.insert(QStringLiteral("meta"), QJsonObject {{QStringLiteral("param_name"), param}});
    return HttpResponse::json(status,
        {{QStringLiteral("errors"), QJsonArray {error}}, {QStringLiteral("clerk_trace_id"), randomText(8)}});
}

HttpResponse notFound()
{
    return apiError(404, QStringLiteral("resource_not_found"), QStringLiteral("Resource not found"));
}

HttpResponse unauthenticated()
{
    return apiError(401, QStringLiteral("authentication_invalid"), QStringLiteral("Invalid authentication"));
}

HttpResponse envelope(const QJsonValue &response, const QJsonValue &client)
{
    return HttpResponse::json(
        200, {{QStringLiteral("response"), response}, {QStringLiteral("client"), client}});
}

// The "Bearer " prefix is matched in any case and its 7 characters are cut, so "bearer abc" gives
// "abc". A header with no prefix is used as the token as it stands.
QString clientToken(const HttpRequest &request)
{
    QString token = QString::fromLatin1(request.header("authorization")).trimmed();
    if (token.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        token = token.mid(7).trimmed();
    return token;
}

} // namespace

std::optional<HttpResponse> FrontendApi::handle(const HttpRequest &request)
{
    // Matching "/v1" or "/v1/" keeps a path such as "/v10" out.
    if (request.path != QLatin1String("/v1") && !request.path.startsWith(QLatin1String("/v1/")))
        return std::nullopt;
    // The throttle is checked before the native flag, so any /v1 request uses up a throttled
    // count, even one that would have been rejected.
    if (const auto retryAfter = m_server.auth().takeThrottle()) {
        HttpResponse response
            = apiError(429, QStringLiteral("too_many_requests"), QStringLiteral("Too many requests"));
        response.setHeader("Retry-After", QByteArray::number(*retryAfter));
        return response;
    }
    // Native clients say so; without it the service would look for browser cookies.
    if (!request.query.hasQueryItem(QStringLiteral("_is_native")))
        return apiError(400, QStringLiteral("native_api_disabled"),
            QStringLiteral("This endpoint is served to native clients only: add _is_native=1"));
    // The override is read from the query first and otherwise from the form body, and it only ever
    // turns POST into DELETE.
    QByteArray method = request.method;
    const QString override = request.query.hasQueryItem(QStringLiteral("_method"))
        ? request.query.queryItemValue(QStringLiteral("_method"))
        : request.form().queryItemValue(QStringLiteral("_method"));
    if (method == "POST" && override.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) == 0)
        method = "DELETE";
    HttpResponse response = route(request, method);
    return response;
}

HttpResponse FrontendApi::route(const HttpRequest &request, const QByteArray &method)
{
    AuthService &auth = m_server.auth();
    AuthService::Client *client = auth.clientForToken(clientToken(request));
    // After "v1" is removed, a bare "/v1" leaves no parts and falls through to 404.
    QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeFirst(); // "v1"

    if (parts == QStringList {QStringLiteral("environment")} && method == "GET") {
        return HttpResponse::json(200,
            {{QStringLiteral("object"), QStringLiteral("environment")},
                {QStringLiteral("auth_config"), QJsonObject {{QStringLiteral("single_session_mode"), true}}},
                {QStringLiteral("display_config"),
                    QJsonObject {
                        {QStringLiteral("application_name"), QStringLiteral("Tarnu (development)")}}}});
    }
    if (parts == QStringList {QStringLiteral("client")}) {
        if (method == "GET")
            return envelope(client ? QJsonValue(auth.clientJson(*client)) : QJsonValue(QJsonValue::Null),
                QJsonValue::Null);
        // PUT or POST always creates a new client, even when the request carries a valid token.
        if (method == "PUT" || method == "POST") {
            AuthService::Client &created = auth.createClient();
            HttpResponse response = envelope(auth.clientJson(created), QJsonValue::Null);
            response.setHeader("Authorization", created.token.toLatin1());
            return response;
        }
        if (method == "DELETE") {
            if (!client)
                return unauthenticated();
            // The client JSON is built before deleteClient erases the record it reads from, and
            // the empty Authorization header tells the caller to drop its token.
            const QJsonObject json = auth.clientJson(*client);
            auth.deleteClient(client->id);
            HttpResponse response = envelope(json, QJsonValue::Null);
            response.setHeader("Authorization", QByteArray());
            return response;
        }
        return notFound();
    }
    if (parts == QStringList {QStringLiteral("client"), QStringLiteral("sign_ins")} && method == "POST")
        return signIn(request, client);
    if (parts.size() >= 2 && parts.at(0) == QLatin1String("client")
        && parts.at(1) == QLatin1String("sessions"))
        return sessionCall(parts.mid(2), method, client);
    return notFound();
}

// The checks run in order: strategy present, strategy equals ticket, ticket present, ticket valid.
// A ticket is spent only once those earlier checks pass.
HttpResponse FrontendApi::signIn(const HttpRequest &request, AuthService::Client *client)
{
    AuthService &auth = m_server.auth();
    const QUrlQuery form = request.form();
    const QString strategy = form.queryItemValue(QStringLiteral("strategy"), QUrl::FullyDecoded);
    const QString ticket = form.queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded);
    if (strategy.isEmpty())
        return apiError(422, QStringLiteral("form_param_missing"),
            QStringLiteral("strategy must be included."), QStringLiteral("strategy"));
    if (strategy != QLatin1String("ticket"))
        return apiError(422, QStringLiteral("form_param_value_invalid"),
            QStringLiteral("Only the ticket strategy is served here."), QStringLiteral("strategy"));
    if (ticket.isEmpty())
        return apiError(422, QStringLiteral("form_param_missing"), QStringLiteral("ticket must be included."),
            QStringLiteral("ticket"));
    const auto subject = auth.takeTicket(ticket);
    if (!subject)
        return apiError(422, QStringLiteral("form_param_value_invalid"),
            QStringLiteral("The ticket is invalid, used or expired."), QStringLiteral("ticket"));
    // A request without a (valid) client token establishes a new client.
    if (!client)
        client = &auth.createClient();
    // The session is created before the token is rotated, so an existing client's old token stops
    // working, and the returned client JSON already lists the new session.
    AuthService::Session &session = auth.createSession(*client, *subject);
    const QString token = auth.rotateToken(*client);
    const QJsonObject signInJson {{QStringLiteral("object"), QStringLiteral("sign_in")},
        {QStringLiteral("id"), QStringLiteral("sia_") + randomText(12)},
        {QStringLiteral("status"), QStringLiteral("complete")},
        {QStringLiteral("created_session_id"), session.id}, {QStringLiteral("identifier"), QJsonValue::Null},
        {QStringLiteral("supported_first_factors"), QJsonArray()},
        {QStringLiteral("first_factor_verification"), QJsonValue::Null},
        {QStringLiteral("second_factor_verification"), QJsonValue::Null}};
    HttpResponse response = envelope(signInJson, auth.clientJson(*client));
    response.setHeader("Authorization", token.toLatin1());
    return response;
}

HttpResponse FrontendApi::sessionCall(
    const QStringList &parts, const QByteArray &method, AuthService::Client *client)
{
    AuthService &auth = m_server.auth();
    if (!client)
        return unauthenticated();
    // Every session of the client is marked removed, so both clientJson copies in the envelope
    // list no sessions.
    if (parts.isEmpty()) {
        // DELETE /v1/client/sessions: signs every session of the client out.
        if (method != "DELETE")
            return notFound();
        for (const QString &id : std::as_const(client->sessionIds)) {
            if (AuthService::Session *session = auth.session(id))
                session->status = QStringLiteral("removed");
        }
        client->lastActiveSessionId.clear();
        return envelope(auth.clientJson(*client), auth.clientJson(*client));
    }
    AuthService::Session *session = auth.session(parts.at(0));
    // A session belonging to another client is answered with 404, just like a session that does
    // not exist.
    if (!session || session->clientId != client->id || method != "POST")
        return notFound();
    const QString action = parts.value(1);
    // Accepts <id>/tokens or <id>/tokens/<template>; an empty template name gives the default
    // token.
    if (action == QLatin1String("tokens") && parts.size() <= 3) {
        const QString templateName = parts.value(2);
        if (session->status != QLatin1String("active"))
            return notFound();
        if (!templateName.isEmpty() && templateName != QLatin1String("convex"))
            return apiError(404, QStringLiteral("resource_not_found"),
                QStringLiteral("No JWT template exists with name: %1").arg(templateName));
        session->lastActiveAt = QDateTime::currentMSecsSinceEpoch();
        return HttpResponse::json(200,
            {{QStringLiteral("object"), QStringLiteral("token")},
                {QStringLiteral("jwt"), auth.sessionToken(*session, templateName)}});
    }
    // touch, remove and end accept exactly two segments, so any extra path segment gets 404.
    if (parts.size() != 2)
        return notFound();
    if (action == QLatin1String("touch")) {
        if (session->status != QLatin1String("active"))
            return notFound();
        session->lastActiveAt = QDateTime::currentMSecsSinceEpoch();
        client->lastActiveSessionId = session->id;
        return envelope(auth.sessionJson(*session), auth.clientJson(*client));
    }
    // remove and end differ only in the status they set. Either one also works on a session that
    // is already inactive, and it clears the client's last active id when that id points to this
    // session.
    if (action == QLatin1String("remove") || action == QLatin1String("end")) {
        session->status
            = action == QLatin1String("remove") ? QStringLiteral("removed") : QStringLiteral("ended");
        if (client->lastActiveSessionId == session->id)
            client->lastActiveSessionId.clear();
        return envelope(auth.sessionJson(*session), auth.clientJson(*client));
    }
    return notFound();
}

} // namespace tarnu::devserver
