// tarnu-devserver: the loopback development deployment that the client, the demo and the
// integration tests run against. Test and demo infrastructure: no persistence, no scale.
#include "Server.h"
#include "TestHooks.h"
#include "auth/AuthHooks.h"
#include "auth/FrontendApi.h"
#include "auth/SignInPages.h"
#include "site/SitePages.h"
#include "updates/UpdateFeed.h"

#include "TarnuBuildConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace tarnu::devserver;

namespace {

// Help text shown by --help through QCommandLineParser's application description.
const char *const kDescription = R"(Loopback development deployment for the Tarnu desktop client.

Starting it:
  tarnu-devserver                      the demo data set on 127.0.0.1:8187 (the client's default)
  tarnu-devserver --port 0             pick a free port; the first line of stdout says which:
                                       "listening 127.0.0.1:PORT"
  tarnu-devserver --fixture FILE       another data set (see Tools/DevServer/fixtures/demo.json)

The demo data set signs in Layla Haddad (user_demo): host of sp_roadmap, editor of sp_launch and of
the locked sp_budget, commenter in sp_support, host of the trashed sp_website, editor of sp_archive
(1,000 ideas). Omar Nasser (user_omar) is a second person to sign in as (&user=user_omar below);
he edits sp_roadmap too. The others are user_sara, user_daniel, user_noor, user_ahmed, user_mei.

One port serves everything, on 127.0.0.1 only. Build the client with its defaults (all of
deployment, HTTP actions, auth base and site at http://127.0.0.1:8187) to use it:
  GET  /api/sync, /api/<version>/sync   the realtime sync protocol (WebSocket)
  GET  /sign-in/desktop?challenge=&state=[&provider=][&user=]
                                        signs the demo user in and redirects (302) to
                                        tarnu://auth/callback?code=&state= (with --auto-sign-in:
                                        200 and that URL as the body)
  POST /desktop-auth/exchange           {"code","verifier"} -> {"ticket"} (PKCE S256, one-time)
  /v1/...?_is_native=1                  the auth service's frontend API: GET/PUT/DELETE /v1/client,
                                        POST /v1/client/sign_ins (strategy=ticket),
                                        POST /v1/client/sessions/{id}/tokens[/convex],
                                        POST /v1/client/sessions/{id}/{touch|remove|end},
                                        DELETE /v1/client/sessions; client token in Authorization
  GET  /terms, /privacy, /settings, /spaces/<id>[/ideas/<id>]
                                        stand-ins for the web site's pages the client links to
  GET  /appcast.xml                     an update feed offering --feed-version (default: the
                                        client's version with the minor part raised), with
                                        release notes and a download page
  POST /_test/<hook>                    test hooks, JSON body, each optionally {"sessionId": ...}:
       drop, close {code, reason}, stall {on, ms}, expire-token {immediately},
       malformed {kind: garbage|binary|unknownType|badStartVersion|badTimestamp}, send {frame},
       reset, fail {path, count, message}, mutate|query {path, args, subject},
       token {subject, lifetime, aud, iss}, mint-ticket {subject, firstName, lastName, email},
       sign-in-mode {mode: body|redirect}, auth-throttle {count, retryAfter}
  GET  /_test/state                     sockets (with the messages a stall holds), mutation count,
                                        functions, template ids)";

} // namespace

// Parses and checks options, registers endpoints on the Server, starts listening and runs the Qt
// event loop. Exit code 2 means a bad option, 1 means the server failed to start.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnu-devserver"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tarnu::build::kVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    // Default port 8187; 0 lets the system choose one.
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port on 127.0.0.1 (0: pick one)."), QStringLiteral("N"), QStringLiteral("8187"));
    // Default data set is resolved at build time from TARNU_SOURCE_DIR, so it points into the
    // source tree the binary was built from.
    const QCommandLineOption fixtureOption(QStringLiteral("fixture"), QStringLiteral("Data set to load."),
        QStringLiteral("FILE"), QStringLiteral(TARNU_SOURCE_DIR "/Tools/DevServer/fixtures/demo.json"));
    const QCommandLineOption copyOption(QStringLiteral("copy-dir"),
        QStringLiteral("Folder of the copy files whose \"templates\" records "
                       "hub:createSpace accepts."),
        QStringLiteral("DIR"));
    const QCommandLineOption pingOption(QStringLiteral("ping-interval"),
        QStringLiteral("Milliseconds of silence before the sync socket sends Ping."), QStringLiteral("MS"),
        QStringLiteral("15000"));
    const QCommandLineOption socketPingOption(QStringLiteral("socket-ping-interval"),
        QStringLiteral("Milliseconds between WebSocket ping frames."), QStringLiteral("MS"),
        QStringLiteral("5000"));
    const QCommandLineOption idleOption(QStringLiteral("idle-timeout"),
        QStringLiteral("Milliseconds of client silence after which a sync socket is cut off."),
        QStringLiteral("MS"), QStringLiteral("120000"));
    const QCommandLineOption chunkOption(QStringLiteral("transition-chunk-bytes"),
        QStringLiteral("Largest Transition sent whole to browser clients; longer ones go in chunks."),
        QStringLiteral("BYTES"), QStringLiteral("5242880"));
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
        QStringLiteral("Lifetime of issued session tokens in seconds."), QStringLiteral("SECONDS"),
        QStringLiteral("60"));
    const QCommandLineOption autoSignInOption(QStringLiteral("auto-sign-in"),
        QStringLiteral("The sign-in page answers with the callback URL in "
                       "its body instead of a redirect (runs without a "
                       "browser)."));
    const QCommandLineOption feedVersionOption(QStringLiteral("feed-version"),
        QStringLiteral("Version offered by /appcast.xml."), QStringLiteral("VERSION"));
    const QCommandLineOption feedBuildOption(QStringLiteral("feed-build"),
        QStringLiteral("Build number offered by /appcast.xml."), QStringLiteral("BUILD"));
    const QCommandLineOption noHooksOption(
        QStringLiteral("no-test-hooks"), QStringLiteral("Turn /_test/ off."));
    const QCommandLineOption nowOption(QStringLiteral("now"),
        QStringLiteral("Moment the data set's relative times are worked out from, in ISO 8601 "
                       "(e.g. 2026-12-15T12:00:00Z); the moment of loading when not given."),
        QStringLiteral("WHEN"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Log no requests."));
    parser.addOptions({portOption, fixtureOption, copyOption, pingOption, socketPingOption, idleOption,
        chunkOption, lifetimeOption, autoSignInOption, feedVersionOption, feedBuildOption, noHooksOption,
        nowOption, quietOption});
    parser.process(app);

    QTextStream err(stderr);
    Options options;
    bool ok = false;
    // Parsed as unsigned so negative values fail toUInt; the range check keeps the quint16 cast
    // below lossless.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "tarnu-devserver: --port needs a number from 0 to 65535\n";
        return 2;
    }
    options.port = quint16(port);
    options.fixture = parser.value(fixtureOption);
    options.copyDir = parser.value(copyOption);
    // Without --copy-dir, a resources/copy folder beside the executable wins; otherwise the one in
    // the source tree is used, whether or not it exists.
    if (options.copyDir.isEmpty()) {
        const QString beside
            = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources/copy"));
        options.copyDir
            = QFileInfo::exists(beside) ? beside : QStringLiteral(TARNU_SOURCE_DIR "/resources/copy");
    }
    // The 10 ms floor here is the same one SyncSession applies with std::max when it sets its
    // timers.
    options.pingIntervalMs = parser.value(pingOption).toInt(&ok);
    if (!ok || options.pingIntervalMs < 10) {
        err << "tarnu-devserver: --ping-interval needs at least 10 ms\n";
        return 2;
    }
    options.socketPingIntervalMs = parser.value(socketPingOption).toInt(&ok);
    if (!ok || options.socketPingIntervalMs < 10) {
        err << "tarnu-devserver: --socket-ping-interval needs at least 10 ms\n";
        return 2;
    }
    options.idleTimeoutMs = parser.value(idleOption).toInt(&ok);
    if (!ok || options.idleTimeoutMs < 10) {
        err << "tarnu-devserver: --idle-timeout needs at least 10 ms\n";
        return 2;
    }
    // The 16-byte floor matches the minimum SyncSession uses for chunked transitions.
    options.transitionChunkBytes = parser.value(chunkOption).toInt(&ok);
    if (!ok || options.transitionChunkBytes < 16) {
        err << "tarnu-devserver: --transition-chunk-bytes needs at least 16\n";
        return 2;
    }
    options.tokenLifetimeSec = parser.value(lifetimeOption).toInt(&ok);
    if (!ok || options.tokenLifetimeSec < 1) {
        err << "tarnu-devserver: --token-lifetime needs at least 1 second\n";
        return 2;
    }
    // --auto-sign-in only switches the sign-in page's answer, per the option text: the callback
    // URL as the body instead of a redirect.
    options.autoSignIn = parser.isSet(autoSignInOption);
    options.feedVersion = parser.value(feedVersionOption);
    options.feedBuild = parser.value(feedBuildOption);
    // Test hooks are on unless --no-test-hooks is given.
    options.testHooks = !parser.isSet(noHooksOption);
    options.quiet = parser.isSet(quietOption);
    if (parser.isSet(nowOption)) {
        // ISODateWithMs accepts the form in the message, e.g. 2026-12-15T12:00:00Z; an unparsable
        // value yields an invalid QDateTime and exit code 2.
        const QDateTime now = QDateTime::fromString(parser.value(nowOption), Qt::ISODateWithMs);
        if (!now.isValid()) {
            err << "tarnu-devserver: --now needs a moment in ISO 8601, e.g. 2026-12-15T12:00:00Z\n";
            return 2;
        }
        // Stored as milliseconds since the epoch; left unset when --now is absent.
        options.nowMs = now.toMSecsSinceEpoch();
    }

    Server server(options);
    server.addEndpoint(std::make_unique<SignInPages>(server));
    server.addEndpoint(std::make_unique<FrontendApi>(server));
    server.addEndpoint(std::make_unique<UpdateFeed>(server));
    server.addEndpoint(std::make_unique<SitePages>());
    if (options.testHooks) {
        auto hooks = std::make_unique<TestHooks>(server);
        // The auth hooks are registered while this function still holds the TestHooks object,
        // before ownership moves into the server on the next line.
        addAuthHooks(*hooks, server);
        server.addEndpoint(std::move(hooks));
    }
    QString error;
    if (!server.start(&error)) {
        err << "tarnu-devserver: " << error << '\n';
        return 1;
    }
    // This stdout line reports the real port, which callers using --port 0 need; the flush sends
    // it at once even when stdout is a pipe and fully buffered.
    std::printf("listening 127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);
    // Blocks in the event loop until the application quits.
    return app.exec();
}
