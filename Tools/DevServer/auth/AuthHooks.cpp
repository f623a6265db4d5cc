#include "auth/AuthHooks.h"

#include "TestHooks.h"

namespace tarnu::devserver {

void addAuthHooks(TestHooks &hooks, Server &server)
{
    // {"subject", and for a new account "firstName", "lastName", "email", "imageUrl"} -> {"ticket"}
    hooks.add(QStringLiteral("mint-ticket"), [&server](const QJsonObject &body) {
        const QString subject = body.value(QStringLiteral("subject")).toString(server.db().demoSubject());
        if (subject.isEmpty())
            return HttpResponse::json(400,
                {{QStringLiteral("ok"), false}, {QStringLiteral("message"), QStringLiteral("no subject")}});
        if (!server.auth().hasAccount(subject))
            server.auth().addAccount(subject, body);
        return HttpResponse::json(200,
            {{QStringLiteral("ok"), true}, {QStringLiteral("ticket"), server.auth().mintTicket(subject)}});
    });
    // {"mode": "body"} answers the sign-in page with the callback URL as text; "redirect" with a 302.
    hooks.add(QStringLiteral("sign-in-mode"), [&server](const QJsonObject &body) {
        const QString mode = body.value(QStringLiteral("mode")).toString();
        if (mode != QLatin1String("body") && mode != QLatin1String("redirect"))
            return HttpResponse::json(400,
                {{QStringLiteral("ok"), false},
                    {QStringLiteral("message"), QStringLiteral("mode is body or redirect")}});
        server.auth().setCallbackInBody(mode == QLatin1String("body"));
        return HttpResponse::json(200, {{QStringLiteral("ok"), true}});
    });
    // {"count": 1, "retryAfter": 1}: the next frontend API requests answer 429.
    hooks.add(QStringLiteral("auth-throttle"), [&server](const QJsonObject &body) {
        server.auth().throttle(
            body.value(QStringLiteral("count")).toInt(1), body.value(QStringLiteral("retryAfter")).toInt(1));
        return HttpResponse::json(200, {{QStringLiteral("ok"), true}});
    });
    // {"forget": false}: every session ends, as when it is revoked or expires; {"forget": true}: the
    // service also forgets every client, as after a restart. -> {"ended": n}
    hooks.add(QStringLiteral("auth-end-sessions"), [&server](const QJsonObject &body) {
        const int ended = server.auth().endSessions(body.value(QStringLiteral("forget")).toBool(false));
        return HttpResponse::json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("ended"), ended}});
    });
}

} // namespace tarnu::devserver
