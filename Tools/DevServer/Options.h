// Command-line settings of one run of the server, and what is worked out from them at start.
#pragma once

#include <optional>

#include <QHash>
#include <QString>
#include <QStringList>

namespace tarnu::devserver {

struct Options {
    quint16 port = 8187;
    QString fixture;
    QString copyDir;
    int pingIntervalMs = 15000;
    // WebSocket ping frames go out this often; a client silent (not even a pong) for
    // idleTimeoutMs is cut off.
    int socketPingIntervalMs = 5000;
    int idleTimeoutMs = 120000;
    // Transitions longer than this reach browser clients (versioned path) in TransitionChunks.
    int transitionChunkBytes = 5 * 1024 * 1024;
    int tokenLifetimeSec = 60;
    bool autoSignIn = false;
    bool testHooks = true;
    bool quiet = false;
    QString feedVersion;
    QString feedBuild;
    // The moment the data set's relative times are worked out from (ms since 1970); the clock's
    // moment of loading when unset. Pictures of the screens hold it, so their dates never move.
    std::optional<qint64> nowMs;
};

struct ServerEnv {
    Options options;
    QString baseUrl; // http://127.0.0.1:<port>, known once listening
    // Template ids that "hub:createSpace" accepts ("blank" and those of the copy files), and
    // their names by locale for spaces created without a topic.
    QStringList templateIds;
    QHash<QString, QHash<QString, QString>> templateNames;
};

} // namespace tarnu::devserver
