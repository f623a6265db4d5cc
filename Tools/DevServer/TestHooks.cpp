/*
 * Serves the "/_test/" routes: a GET of "state" returns a snapshot of sessions, run count, latest
 * timestamp, registered function paths and template ids, and every other name is looked up in the
 * hook table the constructor fills. Hooks take the POST body as a JSON object. Session hooks apply
 * one action to each session SyncServer picks by "sessionId"; the rest reset the data, inject
 * failures, run functions directly or mint signed tokens.
 */
#include "TestHooks.h"

#include "sync/SyncSession.h"
#include "sync/Wire.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

namespace tarnu::devserver {

namespace {

HttpResponse ok(QJsonObject body = {})
{
    // Set after the caller's fields, so a body key named "ok" is overwritten.
    body.insert(QStringLiteral("ok"), true);
    return HttpResponse::json(200, body);
}

HttpResponse badRequest(const QString &message)
{
    return HttpResponse::json(400, {{QStringLiteral("ok"), false}, {QStringLiteral("message"), message}});
}

} // namespace

TestHooks::TestHooks(Server &server)
    : m_server(server)
{
    add(QStringLiteral("drop"), [this](const QJsonObject &body) {
        return forSessions(body, [](SyncSession *session) { session->drop(); });
    });
    add(QStringLiteral("close"), [this](const QJsonObject &body) {
        // Missing or non-integer values fall back to 1011 and "InternalServerError"; a code such
        // as 999 or 5000 is rejected before any session is touched.
        const int code = body.value(QStringLiteral("code")).toInt(1011);
        const QString reason
            = body.value(QStringLiteral("reason")).toString(QStringLiteral("InternalServerError"));
        if (code < 1000 || code > 4999)
            return badRequest(QStringLiteral("close code out of range"));
        return forSessions(body, [code, reason](SyncSession *session) { session->closeWith(code, reason); });
    });
    add(QStringLiteral("stall"), [this](const QJsonObject &body) {
        // Stalls by default; with "ms" above 0, e.g. {"ms": 2000}, each session is unstalled 2 s
        // later, while "on": false clears the stall and ignores "ms".
        const bool on = body.value(QStringLiteral("on")).toBool(true);
        const int ms = body.value(QStringLiteral("ms")).toInt(0);
        return forSessions(body, [on, ms](SyncSession *session) {
            session->setStalled(on);
            if (on && ms > 0) {
                // Both the guard and the timer's session context keep the unstall from reaching a
                // deleted session.
                QPointer<SyncSession> guard(session);
                QTimer::singleShot(ms, session, [guard] {
                    if (guard)
                        guard->setStalled(false);
                });
            }
        });
    });
    add(QStringLiteral("expire-token"), [this](const QJsonObject &body) {
        const bool immediately = body.value(QStringLiteral("immediately")).toBool(false);
        return forSessions(body, [immediately](SyncSession *session) { session->expireToken(immediately); });
    });
    add(QStringLiteral("malformed"), [this](const QJsonObject &body) {
        const QString kind = body.value(QStringLiteral("kind")).toString(QStringLiteral("garbage"));
        return forSessions(body, [kind](SyncSession *session) { session->sendMalformed(kind); });
    });
    add(QStringLiteral("send"), [this](const QJsonObject &body) {
        const QJsonValue frame = body.value(QStringLiteral("frame"));
        // A string frame is sent verbatim; any other JSON value is sent compactly serialized.
        const QString text = frame.isString() ? frame.toString() : QString::fromUtf8(compactJson(frame));
        return forSessions(body, [text](SyncSession *session) { session->sendRaw(text); });
    });
    add(QStringLiteral("reset"), [this](const QJsonObject &) {
        m_server.db().reset();
        m_server.runner().clearFailures();
        // Makes the same committed(nullptr) call that run makes after a committing function.
        m_server.sync().committed(nullptr);
        return ok();
    });
    add(QStringLiteral("fail"), [this](const QJsonObject &body) {
        const QString path = body.value(QStringLiteral("path")).toString();
        if (path.isEmpty())
            return badRequest(QStringLiteral("path is required"));
        m_server.runner().injectFailure(path, body.value(QStringLiteral("count")).toInt(1),
            body.value(QStringLiteral("message")).toString(QStringLiteral("Injected failure")));
        return ok();
    });
    add(QStringLiteral("mutate"),
        [this](const QJsonObject &body) { return run(FunctionKind::Mutation, body); });
    add(QStringLiteral("query"), [this](const QJsonObject &body) { return run(FunctionKind::Query, body); });
    add(QStringLiteral("token"), [this](const QJsonObject &body) {
        // JSON numbers are doubles, hence the casts; with now 1000 and lifetime 60, iat is 1000,
        // nbf 995 and exp 1060, and a lifetime of 0 or less gives a token already past exp.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QString subject = body.value(QStringLiteral("subject")).toString(m_server.db().demoSubject());
        const int lifetime
            = body.value(QStringLiteral("lifetime")).toInt(m_server.env().options.tokenLifetimeSec);
        QJsonObject claims {
            {QStringLiteral("iss"), body.value(QStringLiteral("iss")).toString(m_server.env().baseUrl)},
            {QStringLiteral("sub"), subject},
            {QStringLiteral("aud"), body.value(QStringLiteral("aud")).toString(QStringLiteral("convex"))},
            {QStringLiteral("iat"), double(now)}, {QStringLiteral("nbf"), double(now - 5)},
            {QStringLiteral("exp"), double(now + lifetime)}};
        // Profile claims are copied only when given as strings.
        for (const QString &key :
            {QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("picture")}) {
            if (body.value(key).isString())
                claims.insert(key, body.value(key));
        }
        return ok({{QStringLiteral("token"), m_server.signer().sign(claims)}});
    });
}

void TestHooks::add(const QString &name, Hook hook)
{
    m_hooks.insert(name, std::move(hook));
}

std::optional<HttpResponse> TestHooks::handle(const HttpRequest &request)
{
    if (!request.path.startsWith(QLatin1String("/_test/")))
        return std::nullopt;
    // Strips the 7 characters of "/_test/", so "/_test/drop" looks up "drop".
    const QString name = request.path.mid(7);
    // Any other method on "state" finds no hook below and gets 404.
    if (name == QLatin1String("state") && request.method == "GET") {
        return ok({{QStringLiteral("sessions"), m_server.sync().describe()},
            {QStringLiteral("mutationsRun"), m_server.runner().mutationsRun()},
            {QStringLiteral("latestTs"), encodeTimestamp(m_server.db().latestTs())},
            {QStringLiteral("functions"), QJsonArray::fromStringList(Registry::shared().paths())},
            {QStringLiteral("templates"), QJsonArray::fromStringList(m_server.env().templateIds)}});
    }
    const auto hook = m_hooks.constFind(name);
    // Unknown names get 404 rather than nullopt, so no later endpoint sees a "/_test/" path.
    if (hook == m_hooks.constEnd())
        return HttpResponse::notFound();
    if (request.method != "POST")
        return HttpResponse::json(
            405, {{QStringLiteral("ok"), false}, {QStringLiteral("message"), QStringLiteral("use POST")}});
    QJsonObject body;
    // A missing or whitespace-only body counts as an empty object, so every field takes its
    // default.
    if (!request.body.trimmed().isEmpty()) {
        const auto parsed = request.jsonBody();
        if (!parsed)
            return badRequest(QStringLiteral("the body must be a JSON object"));
        body = *parsed;
    }
    return (*hook)(body);
}

HttpResponse TestHooks::forSessions(const QJsonObject &body, const std::function<void(SyncSession *)> &apply)
{
    // A missing "sessionId" is passed as an empty string; the reply counts the sessions acted on,
    // 0 when none matched.
    const auto sessions = m_server.sync().sessions(body.value(QStringLiteral("sessionId")).toString());
    for (SyncSession *session : sessions)
        apply(session);
    return ok({{QStringLiteral("sessions"), int(sessions.size())}});
}

HttpResponse TestHooks::run(FunctionKind kind, const QJsonObject &body)
{
    const QString path = body.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return badRequest(QStringLiteral("path is required"));
    // Runs as the demo user unless another subject is named; "subject": null runs signed out.
    std::optional<Identity> identity;
    const QJsonValue subject = body.value(QStringLiteral("subject"));
    // A missing "subject" is undefined, not null, so it falls to the demo subject, as does a
    // non-string value; the identity stays valid for an hour.
    if (!subject.isNull()) {
        identity = Identity {
            subject.toString(m_server.db().demoSubject()), {}, QDateTime::currentSecsSinceEpoch() + 3600};
    }
    const QJsonValue args = body.contains(QStringLiteral("args")) ? body.value(QStringLiteral("args"))
                                                                  : QJsonValue(QJsonObject());
    const Outcome outcome = m_server.runner().run(kind, path, args, identity ? &*identity : nullptr);
    // Checked before success, so a committed run notifies the sync server even when it reports an
    // error.
    if (outcome.committed)
        m_server.sync().committed(nullptr);
    // Function errors still answer 200, with "status" telling success from error; "errorData"
    // appears only when the outcome holds one.
    if (!outcome.ok) {
        QJsonObject answer {{QStringLiteral("status"), QStringLiteral("error")},
            {QStringLiteral("errorMessage"), outcome.error}};
        if (!outcome.errorData.isUndefined())
            answer.insert(QStringLiteral("errorData"), outcome.errorData);
        return HttpResponse::json(200, answer);
    }
    return HttpResponse::json(200,
        {{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("value"), outcome.value}});
}

} // namespace tarnu::devserver
