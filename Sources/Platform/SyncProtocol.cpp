/*
 * Encodes the client's sync messages as JSON text, built by hand, and decodes the server's frames
 * into the header's structures. Encoders append to a QByteArray piece by piece: strings go through
 * appendJsonString, and timestamps and numbers JSON cannot spell become base64 of eight
 * little-endian bytes. Decoding parses the frame, then reads each field through require helpers
 * that throw a local Malformed, which decodeServerMessage catches and turns into none. For large
 * Transition frames, a light text walker finds each modification's "value". decodeByDifference
 * uses it to decode one held result from its kept text, splicing null in its place for the rest of
 * the frame, and keepTexts stores this frame's large results for the next one.
 */
#include "Platform/SyncProtocol.h"

#include <QLocale>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace tarnu::sync {

// ---- Values ---------------------------------------------------------------------------------

namespace {

// Eight bytes, least significant first, whatever the host's byte order; both timestamps and the
// bit patterns of the $float form use this layout.
QByteArray littleEndianBytes(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Tries the standard alphabet first and the URL-safe one second, each aborting on any character
// outside it, so a text mixing '+' with '-' fails both and gives none.
std::optional<QByteArray> decodeBase64(QStringView text)
{
    const QByteArray latin = text.toLatin1();
    for (auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        auto decoded
            = QByteArray::fromBase64Encoding(latin, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return std::move(decoded.decoded);
    }
    return std::nullopt;
}

// The single "$name" member of a special value, or null.
JSON specialMember(const JSON &value, QStringView name)
{
    // A non-object, or an object with any other member beside the special one, counts as an
    // ordinary value: {"$float":"…","x":1} has size 2 and gives null here.
    if (!value.isObject() || value.size() != 1)
        return JSON();
    return value[name];
}

// Decimal digits only, with no sign or exponent, since the value is unsigned.
void appendUnsigned(QByteArray &out, quint64 value)
{
    out += QByteArray::number(value);
}

} // namespace

// Example: ts = 1 gives the bytes 01 00 00 00 00 00 00 00 and the text "AQAAAAAAAAA="; eight bytes
// always give twelve characters ending in one '='.
QString encodeTimestamp(quint64 ts)
{
    return QString::fromLatin1(littleEndianBytes(ts).toBase64());
}

// Either alphabet is accepted through decodeBase64, but any decoded length other than eight is
// refused, so a shorter text is never widened into a smaller number.
std::optional<quint64> decodeTimestamp(QStringView text)
{
    const auto bytes = decodeBase64(text);
    if (!bytes || bytes->size() != 8)
        return std::nullopt;
    return qFromLittleEndian<quint64>(bytes->constData());
}

void appendJsonString(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xf];
                } else {
                    out += char(c);
                }
            }
            continue;
        }
        // From here c is at least 0x80, so the one-byte UTF-8 form never applies; the code point
        // is widened to 32 bits so that a joined surrogate pair fits.
        char32_t code = c;
        // A high surrogate is joined only with a low one right after it, and the pair consumes
        // both units: D83D DE00 becomes U+1F600, written as four bytes.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            code = 0xFFFD;
        }
        // Two-byte example: U+00E9 gives 0xC0|(0xE9>>6) = C3 and 0x80|(0xE9&0x3F) = A9.
        if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    out += '"';
}

// Finite values other than -0 go out as the shortest text that reads back to the same double, so
// 0.1 is written "0.1". The sign-bit test is needed because -0 == 0 compares true.
void appendNumber(QByteArray &out, double number)
{
    if (std::isfinite(number) && !(number == 0 && std::signbit(number))) {
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        return;
    }
    // NaN, the infinities and -0 carry their exact bit pattern, copied with memcpy rather than a
    // cast, so decodeFloatValue restores the very same bits, a NaN's payload included.
    quint64 bits;
    std::memcpy(&bits, &number, sizeof bits);
    out += "{\"$float\":\"";
    out += littleEndianBytes(bits).toBase64();
    out += "\"}";
}

// Reverses the $float form of appendNumber: the object must have that one member, its string must
// decode to eight bytes, and those bits are copied back into a double unchanged.
std::optional<double> decodeFloatValue(const JSON &value)
{
    const JSON member = specialMember(value, u"$float");
    if (!member.isString())
        return std::nullopt;
    const auto bytes = decodeBase64(member.toString());
    if (!bytes || bytes->size() != 8)
        return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(bytes->constData());
    double number;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

// Any decoded length is accepted here, unlike $float values and timestamps, which need exactly
// eight bytes.
std::optional<QByteArray> decodeBytesValue(const JSON &value)
{
    const JSON member = specialMember(value, u"$bytes");
    if (!member.isString())
        return std::nullopt;
    return decodeBase64(member.toString());
}

// One member is written per argument, in the iteration order of Args; an empty Args and no Args
// both give {}. The ready-JSON alternative is pasted as its UTF-8 text with no check, which is
// what argsAreValid tests beforehand.
QByteArray encodeArgs(const std::optional<Args> &args)
{
    QByteArray out = "{";
    if (args) {
        bool first = true;
        for (auto it = args->cbegin(); it != args->cend(); ++it) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, it.key());
            out += ':';
            std::visit(
                [&out](const auto &v) {
                    using V = std::decay_t<decltype(v)>;
                    // The branch is chosen at compile time from the alternative the variant holds;
                    // the final else takes the remaining alternative, whose json text is appended
                    // as it stands.
                    if constexpr (std::is_same_v<V, QString>) {
                        appendJsonString(out, v);
                    } else if constexpr (std::is_same_v<V, double>) {
                        appendNumber(out, v);
                    } else if constexpr (std::is_same_v<V, bool>) {
                        out += v ? "true" : "false";
                    } else if constexpr (std::is_same_v<V, QStringList>) {
                        // A string list becomes a JSON array of strings, such as ["a","b"]; an
                        // empty list gives [].
                        out += '[';
                        for (qsizetype i = 0; i < v.size(); ++i) {
                            if (i)
                                out += ',';
                            appendJsonString(out, v[i]);
                        }
                        out += ']';
                    } else {
                        out += v.json.toUtf8();
                    }
                },
                it.value().value());
        }
    }
    out += '}';
    return out;
}

// Only ready-JSON values are parsed, since every other alternative is written by this file's own
// encoders; the parse result is only tested, never kept.
bool argsAreValid(const std::optional<Args> &args)
{
    if (!args)
        return true;
    for (const ArgValue &value : *args) {
        if (const auto *json = std::get_if<ConvexJSON>(&value.value())) {
            if (!JSON::parse(json->json.toUtf8()))
                return false;
        }
    }
    return true;
}

// ---- Client → server ------------------------------------------------------------------------

QByteArray encode(const Connect &message)
{
    // Fields are written in a fixed order; optional ones are left out entirely rather than written
    // as null.
    QByteArray out = R"({"type":"Connect","sessionId":)";
    appendJsonString(out, message.sessionId);
    out += R"(,"connectionCount":)";
    appendUnsigned(out, message.connectionCount);
    out += R"(,"lastCloseReason":)";
    appendJsonString(out, message.lastCloseReason);
    if (message.maxObservedTimestamp) {
        out += R"(,"maxObservedTimestamp":)";
        // The observed timestamp travels in its base64 string form, while clientTs below goes as a
        // plain JSON number of milliseconds.
        appendJsonString(out, encodeTimestamp(*message.maxObservedTimestamp));
    }
    if (message.clientTs) {
        out += R"(,"clientTs":)";
        out += QByteArray::number(*message.clientTs);
    }
    out += '}';
    return out;
}

// Each Add wraps its encodeArgs object in a one-element array, so no arguments give "args":[{}];
// the journal member appears only when set.
QByteArray encode(const ModifyQuerySet &message)
{
    QByteArray out = R"({"type":"ModifyQuerySet","baseVersion":)";
    appendUnsigned(out, message.baseVersion);
    out += R"(,"newVersion":)";
    appendUnsigned(out, message.newVersion);
    out += R"(,"modifications":[)";
    bool first = true;
    for (const auto &modification : message.modifications) {
        if (!first)
            out += ',';
        first = false;
        if (const auto *add = std::get_if<QueryAdd>(&modification)) {
            out += R"({"type":"Add","queryId":)";
            appendUnsigned(out, add->queryId);
            out += R"(,"udfPath":)";
            appendJsonString(out, add->udfPath);
            out += R"(,"args":[)";
            out += add->args;
            out += ']';
            if (add->journal) {
                out += R"(,"journal":)";
                appendJsonString(out, *add->journal);
            }
            out += '}';
        } else {
            // The variant has only two alternatives, so anything that is not an Add is a Remove
            // and std::get cannot throw here.
            out += R"({"type":"Remove","queryId":)";
            appendUnsigned(out, std::get<QueryRemove>(modification).queryId);
            out += '}';
        }
    }
    out += "]}";
    return out;
}

namespace {

// `type` is written without escaping, so it must be a plain literal, as both callers pass. The
// arguments get the same one-element array as a query's Add.
QByteArray encodeRequest(const char *type, quint32 requestId, const QString &udfPath, const QByteArray &args)
{
    QByteArray out = R"({"type":")";
    out += type;
    out += R"(","requestId":)";
    appendUnsigned(out, requestId);
    out += R"(,"udfPath":)";
    appendJsonString(out, udfPath);
    out += R"(,"args":[)";
    out += args;
    out += "]}";
    return out;
}

} // namespace

QByteArray encode(const Mutation &message)
{
    return encodeRequest("Mutation", message.requestId, message.udfPath, message.args);
}

QByteArray encode(const Action &message)
{
    return encodeRequest("Action", message.requestId, message.udfPath, message.args);
}

// A token gives tokenType "User" with the token as value. No token gives "None" with no value
// member, which stops authenticating. baseVersion is written either way.
QByteArray encode(const Authenticate &message)
{
    QByteArray out = R"({"type":"Authenticate","tokenType":)";
    if (message.token) {
        out += R"("User","value":)";
        appendJsonString(out, *message.token);
    } else {
        out += R"("None")";
    }
    out += R"(,"baseVersion":)";
    appendUnsigned(out, message.baseVersion);
    out += '}';
    return out;
}

// ---- Server → client ------------------------------------------------------------------------

namespace {

// Thrown inside the decoder only; decodeServerMessage turns it into "none".
struct Malformed { };

// Accepts only whole numbers from 0 to 4294967295. The negated range test also rejects NaN, whose
// comparisons are all false. For example, 3.5 fails the floor test, 4294967296 fails the range
// test, and -0 passes as 0.
quint32 requireU32(const JSON &value)
{
    if (!value.isNumber())
        throw Malformed {};
    const double d = value.toDouble();
    if (!(d >= 0 && d <= double(std::numeric_limits<quint32>::max())) || std::floor(d) != d)
        throw Malformed {};
    return quint32(d);
}

// Null means absent; any other value must be a valid u32, or the whole message is malformed.
std::optional<quint32> optionalU32(const JSON &value)
{
    if (value.isNull())
        return std::nullopt;
    return requireU32(value);
}

QString requireString(const JSON &value)
{
    if (!value.isString())
        throw Malformed {};
    return value.toString();
}

bool requireBool(const JSON &value)
{
    if (!value.isBool())
        throw Malformed {};
    return value.toBool();
}

// A timestamp must be a string that decodes to exactly eight bytes; a JSON number here is refused.
quint64 requireTimestamp(const JSON &value)
{
    const auto ts = decodeTimestamp(requireString(value));
    if (!ts)
        throw Malformed {};
    return *ts;
}

std::optional<QString> optionalString(const JSON &value)
{
    if (value.isNull())
        return std::nullopt;
    return requireString(value);
}

// Keeps any non-null value as it is, without checking its type.
std::optional<JSON> optionalValue(const JSON &value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

// All three parts are required; a version that is not an object, or has one of them mistyped,
// makes the message malformed.
StateVersion requireVersion(const JSON &value)
{
    if (!value.isObject())
        throw Malformed {};
    return {requireU32(value[u"querySet"]), requireU32(value[u"identity"]), requireTimestamp(value[u"ts"])};
}

// type and queryId are both read before the kind is known, so even a QueryRemoved needs a valid
// queryId, and an unknown kind throws after both pass. QueryUpdated takes its value as any JSON,
// null included.
StateModification decodeModification(const JSON &value)
{
    const QString type = requireString(value[u"type"]);
    const quint32 queryId = requireU32(value[u"queryId"]);
    if (type == u"QueryUpdated")
        return QueryUpdated {queryId, value[u"value"], optionalString(value[u"journal"])};
    if (type == u"QueryFailed")
        return QueryFailed {queryId, requireString(value[u"errorMessage"]),
            optionalValue(value[u"errorData"]), optionalString(value[u"journal"])};
    if (type == u"QueryRemoved")
        return QueryRemoved {queryId};
    throw Malformed {};
}

// One malformed modification fails the whole Transition rather than being dropped, so the caller
// never sees part of a list.
Transition decodeTransition(const JSON &message)
{
    Transition t;
    t.startVersion = requireVersion(message[u"startVersion"]);
    t.endVersion = requireVersion(message[u"endVersion"]);
    const JSON modifications = message[u"modifications"];
    if (!modifications.isArray())
        throw Malformed {};
    const qsizetype n = modifications.size();
    t.modifications.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        t.modifications.push_back(decodeModification(modifications.at(i)));
    return t;
}

// On failure the error message is carried in the result member as a string; on success result may
// be any JSON, and the commit ts is required.
MutationResponse decodeMutationResponse(const JSON &message)
{
    MutationResponse r;
    r.requestId = requireU32(message[u"requestId"]);
    r.success = requireBool(message[u"success"]);
    if (r.success) {
        r.result = message[u"result"];
        r.ts = requireTimestamp(message[u"ts"]);
    } else {
        r.errorMessage = requireString(message[u"result"]);
        r.errorData = optionalValue(message[u"errorData"]);
    }
    return r;
}

// Same as a mutation response, except that a successful action carries no timestamp.
ActionResponse decodeActionResponse(const JSON &message)
{
    ActionResponse r;
    r.requestId = requireU32(message[u"requestId"]);
    r.success = requireBool(message[u"success"]);
    if (r.success) {
        r.result = message[u"result"];
    } else {
        r.errorMessage = requireString(message[u"result"]);
        r.errorData = optionalValue(message[u"errorData"]);
    }
    return r;
}

// authUpdateAttempted stays unset when null; any other value must be a bool.
AuthError decodeAuthError(const JSON &message)
{
    AuthError e;
    e.error = requireString(message[u"error"]);
    e.baseVersion = optionalU32(message[u"baseVersion"]);
    const JSON attempted = message[u"authUpdateAttempted"];
    if (!attempted.isNull())
        e.authUpdateAttempted = requireBool(attempted);
    return e;
}

} // namespace

// Decodes with nothing held, so nothing is shared and the plain parse is used.
std::optional<ServerMessage> decodeServerMessage(QByteArrayView frame)
{
    return decodeServerMessage(frame, {});
}

std::optional<ServerMessage> decodeServerMessage(
    QByteArrayView frame, const std::unordered_map<quint32, JSON> &held)
{
    // A QueryUpdated's value (a member of an element of "modifications", depth 2) is most likely
    // its query's held result; its "queryId" comes before it in the server's messages.
    const JSON::Earlier earlier
        = [&held](int depth, std::span<const JSON::Member> before, QStringView key) -> const JSON * {
        // Only a member named value, at the depth of a modification's own members, is matched; the
        // Transition's members and anything nested deeper are built anew.
        if (depth != 2 || key != u"value")
            return nullptr;
        // `before` lists only the members already read in the same object, so a queryId written
        // after value is not seen, and that value is built without sharing.
        for (const auto &[name, value] : before) {
            if (name == u"queryId" && value.isNumber()) {
                const double id = value.toDouble();
                // Out-of-range or NaN ids share nothing. A fractional id is truncated for the
                // lookup, but decodeModification rejects it afterwards, so the whole message is
                // discarded anyway.
                if (!(id >= 0 && id <= double(std::numeric_limits<quint32>::max())))
                    return nullptr;
                const auto it = held.find(quint32(id));
                // The pointer points into held, which outlives the parse; an id with no held
                // result shares nothing.
                return it == held.end() ? nullptr : &it->second;
            }
        }
        return nullptr;
    };
    // With nothing held, the callback could never find a match, so the plain parse skips it.
    const std::optional<JSON> parsed = held.empty() ? JSON::parse(frame) : JSON::parse(frame, earlier);
    // A frame that parses but is not an object, such as an array or a number, is not a message.
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JSON &message = *parsed;
    try {
        // Every reader below throws Malformed on a mistyped field, so this single catch covers
        // them all.
        const QString type = requireString(message[u"type"]);
        if (type == u"Transition")
            return decodeTransition(message);
        if (type == u"MutationResponse")
            return decodeMutationResponse(message);
        if (type == u"ActionResponse")
            return decodeActionResponse(message);
        if (type == u"AuthError")
            return decodeAuthError(message);
        if (type == u"FatalError")
            return FatalError {requireString(message[u"error"])};
        if (type == u"Ping")
            return Ping {};
        // A well-formed object with a type string not listed here still decodes, so such a kind is
        // reported rather than treated as malformed.
        return UnknownMessage {type};
    } catch (const Malformed &) {
        return std::nullopt;
    }
}

namespace {

// A frame at least this long keeps its results' texts for the next frame to be compared with.
constexpr qsizetype kKeepTextsFrom = 32 * 1024;

// The four whitespace characters JSON allows between tokens; nothing else is skipped.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

qsizetype skipSpace(QByteArrayView text, qsizetype i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// The member name starting at text[i] ('"') when it is plain ASCII without escapes (a name that
// could be spelled another way is not taken apart here), and where it ends.
std::optional<QByteArrayView> plainName(QByteArrayView text, qsizetype i, qsizetype &end)
{
    // `end` is written only on success, just past the closing quote, and the view excludes both
    // quotes; an unterminated name gives none.
    if (i >= text.size() || text[i] != '"')
        return std::nullopt;
    for (qsizetype j = i + 1; j < text.size(); ++j) {
        const auto c = static_cast<unsigned char>(text[j]);
        if (c == '"') {
            end = j + 1;
            return text.sliced(i + 1, j - i - 1);
        }
        if (c == '\\' || c < 0x20 || c >= 0x80)
            return std::nullopt;
    }
    return std::nullopt;
}

// Where the value at text[i] ends; `atValue` (see walkTransition) answers for "value" members.
using AtValue = std::function<qsizetype(int index, std::optional<quint32> queryId, qsizetype at)>;
// Distinct from -1, so that atValue can either ask for the value to be skipped (-1) or halt the
// whole walk (kStop); walkObject treats any negative answer as failure.
constexpr qsizetype kStop = -2;

// Walks an object's members from its '{' at text[i]: `member(name, at)` answers where each value
// ends (or kStop). Past the object, or -1.
template<typename F> qsizetype walkObject(QByteArrayView text, qsizetype i, F &&member)
{
    // An empty object returns just past its '}'. A trailing comma fails, because plainName then
    // meets '}' instead of a quote, so {"a":1,} gives -1.
    if (i >= text.size() || text[i] != '{')
        return -1;
    i = skipSpace(text, i + 1);
    if (i < text.size() && text[i] == '}')
        return i + 1;
    for (;;) {
        qsizetype end = 0;
        const auto name = plainName(text, i, end);
        if (!name)
            return -1;
        i = skipSpace(text, end);
        if (i >= text.size() || text[i] != ':')
            return -1;
        i = skipSpace(text, i + 1);
        // The callback starts at the value's first character and must answer where it ends; the
        // walker itself checks only the separator that follows.
        const qsizetype past = member(*name, i);
        if (past < 0)
            return -1;
        i = skipSpace(text, past);
        if (i >= text.size())
            return -1;
        if (text[i] == '}')
            return i + 1;
        if (text[i] != ',')
            return -1;
        i = skipSpace(text, i + 1);
    }
}

// Walks a Transition's text: its members, and the members of each of its modifications. At the
// "value" member of modification `index`, `atValue` is asked where the value ends (with the
// "queryId" named before it in the same modification, if one was); it answers -1 to have the value
// skipped, or kStop. False when the text is not laid out plainly enough to take apart (a name
// escaped or not ASCII, "modifications", "value" or "queryId" repeated, not an object at all) or
// the walk was stopped: the caller decodes it whole.
bool walkTransition(QByteArrayView text, const AtValue &atValue)
{
    bool seenModifications = false;
    // JSONText::skip answers where the value at `at` ends; a negative answer fails the walk
    // through walkObject.
    const auto skipOver = [&text](qsizetype at) { return JSONText::skip(text, at); };
    // Each element of modifications must itself be an object. Its queryId and value are tracked
    // per element, so the queryId passed to atValue comes from the same modification.
    const auto modification = [&](int index, qsizetype at) {
        std::optional<quint32> queryId;
        bool seenId = false;
        bool seenValue = false;
        return walkObject(text, at, [&](QByteArrayView name, qsizetype at) -> qsizetype {
            if (name == "queryId") {
                if (seenId)
                    return -1;
                seenId = true;
                const qsizetype end = skipOver(at);
                // Only a plain run of one to ten decimal digits becomes the id: 42 gives 42, while
                // -1, 1e3, 4.0 or 4294967296 leave it unset but are still skipped, and the full
                // decode judges them later.
                bool ok = end > at && end - at <= 10;
                quint64 id = 0;
                for (qsizetype i = at; ok && i < end; ++i) {
                    ok = text[i] >= '0' && text[i] <= '9';
                    id = id * 10 + quint64(text[i] - '0');
                }
                if (ok && id <= std::numeric_limits<quint32>::max())
                    queryId = quint32(id);
                return end;
            }
            if (name == "value") {
                if (seenValue)
                    return -1;
                seenValue = true;
                const qsizetype end = atValue(index, queryId, at);
                // An answer of -1 from atValue means the value is skipped normally; any other
                // answer, kStop included, is returned as the value's end.
                return end == -1 ? skipOver(at) : end;
            }
            return skipOver(at);
        });
    };
    qsizetype at = skipSpace(text, 0);
    at = walkObject(text, at, [&](QByteArrayView name, qsizetype at) -> qsizetype {
        // Members other than modifications, such as the versions, are only skipped; their content
        // is left to the full decode.
        if (name != "modifications")
            return skipOver(at);
        // A second modifications member, or one that is not an array, fails the walk.
        if (seenModifications || at >= text.size() || text[at] != '[')
            return -1;
        seenModifications = true;
        qsizetype i = skipSpace(text, at + 1);
        if (i < text.size() && text[i] == ']')
            return i + 1;
        // index counts elements from zero, matching the positions in Transition::modifications,
        // which decodeTransition fills in the same order.
        for (int index = 0;; ++index) {
            const qsizetype end = modification(index, i);
            if (end < 0)
                return -1;
            i = skipSpace(text, end);
            if (i >= text.size())
                return -1;
            if (text[i] == ']')
                return i + 1;
            if (text[i] != ',')
                return -1;
            i = skipSpace(text, i + 1);
        }
    });
    // Anything but whitespace after the top object fails the walk.
    return at >= 0 && skipSpace(text, at) == text.size();
}

// The text of modification `index`'s value, found when it is first needed.
std::shared_ptr<const JSONText> keptText(const QByteArray &frame, int index, const JSON &value)
{
    // The locator captures only the index and walks whatever text it is given. It returns the
    // range of that modification's value, or none when the walk is not plain or the value cannot
    // be skipped.
    return std::make_shared<const JSONText>(
        frame,
        [index](QByteArrayView text) -> std::optional<JSONText::Range> {
            std::optional<JSONText::Range> range;
            const bool plain = walkTransition(text, [&](int at, std::optional<quint32>, qsizetype begin) {
                // Values of other modifications are skipped, and the matching one answers its own
                // end, so the walk goes on and still checks the whole layout.
                if (at != index)
                    return qsizetype(-1);
                const qsizetype end = JSONText::skip(text, begin);
                if (end >= 0)
                    range = JSONText::Range {begin, end};
                return end;
            });
            return plain ? range : std::nullopt;
        },
        value);
}

// Keeps the texts of a large frame's results (other than those already kept).
void keepTexts(const QByteArray &frame, DecodedFrame &decoded)
{
    // Frames under 32768 bytes, and frames that did not decode, keep nothing.
    if (frame.size() < kKeepTextsFrom || !decoded.message)
        return;
    const auto *transition = std::get_if<Transition>(&*decoded.message);
    if (!transition)
        return;
    for (size_t i = 0; i < transition->modifications.size(); ++i) {
        const auto *update = std::get_if<QueryUpdated>(&transition->modifications[i]);
        // An id already present is skipped: either the result decodeByDifference just filled, or a
        // second update of the same query in this frame, where the first one wins.
        if (!update || decoded.texts.count(update->queryId))
            continue;
        // Scalar results keep no text.
        if (update->value.isArray() || update->value.isObject())
            decoded.texts.emplace(update->queryId, keptText(frame, int(i), update->value));
    }
}

} // namespace

std::optional<DecodedFrame> decodeByDifference(const QByteArray &frame,
    const std::unordered_map<quint32, JSON> &held, const HeldTexts &texts, bool preparedOnly,
    qsizetype mostDecodedBytes)
{
    // Nothing held to compare with, or a frame under 16384 bytes (half of kKeepTextsFrom), goes
    // straight to the whole decode.
    if (texts.empty() || frame.size() < kKeepTextsFrom / 2)
        return std::nullopt;
    // The first held result in the frame is decoded by what changed; the rest of the frame
    // (small, unless several large results changed at once) is decoded with it in null's place.
    struct Found {
        int index = 0;
        quint32 queryId = 0;
        qsizetype begin = 0;
        JSONText::Next next;
    };
    std::optional<Found> found;
    const bool plain
        = walkTransition(frame, [&](int index, std::optional<quint32> queryId, qsizetype at) -> qsizetype {
              // Only the first value whose queryId is known and has a held text is compared; later
              // ones answer -1 and are skipped. With preparedOnly, a held text that is not yet
              // prepared is passed over instead of walked.
              if (found || !queryId)
                  return -1;
              const auto it = texts.find(*queryId);
              if (it == texts.end() || !it->second || (preparedOnly && !it->second->prepared()))
                  return -1;
              // next compares the new text at `at` with the held one; when it gives none, kStop
              // halts the walk, and the caller falls back to the whole decode.
              auto next = it->second->next(frame, at, mostDecodedBytes);
              if (!next)
                  return kStop;
              found = Found {index, *queryId, at, std::move(*next)};
              // Answering the compared value's end lets the walk go on and confirm the rest of the
              // layout.
              return found->next.end;
          });
    if (!plain || !found)
        return std::nullopt;
    // Bytes left for the ordinary decode: a 200000-byte frame whose compared value spans 195000
    // bytes leaves 5000, which fails a limit of 4096.
    const qsizetype otherBytes = frame.size() - (found->next.end - found->begin);
    if (mostDecodedBytes >= 0 && otherBytes > mostDecodedBytes)
        return std::nullopt;
    QByteArray rest;
    rest.reserve(otherBytes + 4);
    // The compared value is cut out and null put in its place, so the ordinary decode reads only
    // the frame's other members.
    rest.append(frame.constData(), found->begin);
    rest.append("null", 4);
    rest.append(frame.constData() + found->next.end, frame.size() - found->next.end);
    auto message = decodeServerMessage(rest, held);
    auto *transition = message ? std::get_if<Transition>(&*message) : nullptr;
    auto *update = transition && size_t(found->index) < transition->modifications.size()
        ? std::get_if<QueryUpdated>(&transition->modifications[size_t(found->index)])
        : nullptr;
    // Checks that the splice landed where the walk said: the same position must hold an update of
    // the same query whose value is null. Otherwise the result is dropped and none returned.
    if (!update || update->queryId != found->queryId || !update->value.isNull())
        return std::nullopt;
    DecodedFrame decoded;
    // The null is replaced by the value built from the comparison, and the new text is kept for
    // the next frame.
    update->value = std::move(found->next.value);
    decoded.texts.emplace(found->queryId, std::move(found->next.text));
    // `same` marks a new text that was exactly the held one.
    if (found->next.same)
        decoded.unchanged.push_back(found->queryId);
    decoded.message = std::move(message);
    // The frame's other large results are kept as well; the compared query is skipped there
    // because its id is already present.
    keepTexts(frame, decoded);
    return decoded;
}

DecodedFrame decodeServerMessage(const QByteArray &frame, const std::unordered_map<quint32, JSON> &held,
    const HeldTexts &texts, bool preparedOnly)
{
    // No byte limit here (-1), so any comparison that can be followed is used.
    if (auto decoded = decodeByDifference(frame, held, texts, preparedOnly, -1))
        return std::move(*decoded);
    DecodedFrame decoded;
    // Fallback: the whole frame is decoded, still sharing parts with held results, and its large
    // results' texts are kept.
    decoded.message = decodeServerMessage(frame, held);
    keepTexts(frame, decoded);
    return decoded;
}

} // namespace tarnu::sync
