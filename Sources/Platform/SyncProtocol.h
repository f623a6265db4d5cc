// The realtime backend's sync protocol as pure functions: client messages encoded to JSON text
// frames, server frames decoded into plain structures. No state, no I/O, no logging.
#pragma once

#include "TarnuCore/BackendArgs.h"
#include "TarnuCore/JSON/JSON.h"
#include "TarnuCore/JSON/Text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tarnu::sync {

// ---- Values ---------------------------------------------------------------------------------

// Timestamps are unsigned 64-bit nanoseconds, written as the standard base64 (padded) of their
// eight little-endian bytes. They compare as numbers, never as text.
QString encodeTimestamp(quint64 ts);
// Standard or URL-safe alphabet; exactly eight bytes, else none.
std::optional<quint64> decodeTimestamp(QStringView text);

// Appends `text` as a JSON string literal. Unpaired surrogates become U+FFFD.
void appendJsonString(QByteArray &out, QStringView text);
// Appends a number: a plain JSON number when it is finite and not -0, else the
// {"$float": base64 of the 8 little-endian IEEE bytes} form, which JSON text cannot spell otherwise.
void appendNumber(QByteArray &out, double number);
// The special values of the wire format that JSON has no case for, read from a decoded object:
// {"$float": …} gives its double (which may be NaN, ±infinity or -0), {"$bytes": …} its bytes.
std::optional<double> decodeFloatValue(const JSON &value);
std::optional<QByteArray> decodeBytesValue(const JSON &value);

// The named-argument object of a function call, e.g. {"pinned":true,"spaceId":"k1"}; no
// arguments give {}. Ready JSON text is copied as it stands.
QByteArray encodeArgs(const std::optional<Args> &args);
// True when every ready-JSON argument is one complete JSON text. An invalid one would break the
// frame that carries it, so it is never sent.
bool argsAreValid(const std::optional<Args> &args);

// ---- Client → server ------------------------------------------------------------------------

struct Connect {
    QString sessionId; // one UUID for the client's whole life
    quint32 connectionCount = 0; // sockets opened before this one
    QString lastCloseReason; // "InitialConnect" the first time
    std::optional<quint64> maxObservedTimestamp;
    std::optional<qint64> clientTs; // wall clock, ms
};

struct QueryAdd {
    quint32 queryId = 0;
    QString udfPath;
    QByteArray args; // encodeArgs() text
    std::optional<QString> journal;
};
struct QueryRemove {
    quint32 queryId = 0;
};
using QuerySetModification = std::variant<QueryAdd, QueryRemove>;

struct ModifyQuerySet {
    quint32 baseVersion = 0;
    quint32 newVersion = 0;
    QList<QuerySetModification> modifications;
};

struct Mutation {
    quint32 requestId = 0;
    QString udfPath;
    QByteArray args;
};

struct Action {
    quint32 requestId = 0;
    QString udfPath;
    QByteArray args;
};

// A user token, or none to stop authenticating.
struct Authenticate {
    std::optional<QString> token;
    quint32 baseVersion = 0;
};

QByteArray encode(const Connect &message);
QByteArray encode(const ModifyQuerySet &message);
QByteArray encode(const Mutation &message);
QByteArray encode(const Action &message);
QByteArray encode(const Authenticate &message);

// ---- Server → client ------------------------------------------------------------------------

struct StateVersion {
    quint32 querySet = 0;
    quint32 identity = 0;
    quint64 ts = 0;
    bool operator==(const StateVersion &) const = default;
};

struct QueryUpdated {
    quint32 queryId = 0;
    JSON value;
    std::optional<QString> journal;
};
struct QueryFailed {
    quint32 queryId = 0;
    QString errorMessage;
    std::optional<JSON> errorData;
    std::optional<QString> journal;
};
struct QueryRemoved {
    quint32 queryId = 0;
};
using StateModification = std::variant<QueryUpdated, QueryFailed, QueryRemoved>;

struct Transition {
    StateVersion startVersion;
    StateVersion endVersion;
    std::vector<StateModification> modifications;
};

struct MutationResponse {
    quint32 requestId = 0;
    bool success = false;
    JSON result; // success
    std::optional<quint64> ts; // success: the commit timestamp
    QString errorMessage; // failure
    std::optional<JSON> errorData;
};

struct ActionResponse {
    quint32 requestId = 0;
    bool success = false;
    JSON result;
    QString errorMessage;
    std::optional<JSON> errorData;
};

struct AuthError {
    QString error;
    std::optional<quint32> baseVersion; // the server's confirmed identity version
    // true: a new token was refused; false: the current one stopped being valid.
    std::optional<bool> authUpdateAttempted;
};

struct FatalError {
    QString error;
};

struct Ping { };

// A well-formed message of a kind this client does not know; ignored.
struct UnknownMessage {
    QString type;
};

using ServerMessage
    = std::variant<Transition, MutationResponse, ActionResponse, AuthError, FatalError, Ping, UnknownMessage>;

// One text frame; none when it is not a well-formed message (not JSON, a missing or mistyped
// field, a version or id out of range, a timestamp that is not eight bytes).
std::optional<ServerMessage> decodeServerMessage(QByteArrayView frame);
// The same message, decoded with the results held now (by query id): a QueryUpdated value shares
// with the held result of its query every part that is exactly the same, instead of building a
// copy of it (a live result comes again whole when one of its records changed).
std::optional<ServerMessage> decodeServerMessage(
    QByteArrayView frame, const std::unordered_map<quint32, JSON> &held);

// The results held now with the texts they came from, by query id (large results only).
using HeldTexts = std::unordered_map<quint32, std::shared_ptr<const JSONText>>;
struct DecodedFrame {
    std::optional<ServerMessage> message;
    // The QueryUpdated values of a large frame kept with their texts, by query id, for the next
    // frame to be decoded by what changed.
    HeldTexts texts;
    // Query ids whose new result came as exactly the held text: the value is the held one.
    std::vector<quint32> unchanged;
};
// The same message. A held result sent again is decoded by comparing its new text with the held
// one, reading only the records that changed (the rest of the frame is decoded as above); when
// that cannot be followed, the frame is decoded whole. `preparedOnly`: use only held texts whose
// lists have been found already (never walk a large held text here).
DecodedFrame decodeServerMessage(const QByteArray &frame, const std::unordered_map<quint32, JSON> &held,
    const HeldTexts &texts, bool preparedOnly = false);
// The first part of that: the frame decoded by what changed in a held result, when it can be;
// none when it cannot, or when the changed records or the rest of the frame (each decoded whole)
// are longer than `mostDecodedBytes` (-1: any length). It then still needs decoding: nothing of it
// is kept.
std::optional<DecodedFrame> decodeByDifference(const QByteArray &frame,
    const std::unordered_map<quint32, JSON> &held, const HeldTexts &texts, bool preparedOnly,
    qsizetype mostDecodedBytes);

} // namespace tarnu::sync
