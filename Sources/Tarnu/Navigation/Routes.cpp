/*
 * Checks whether a text is a well-formed URL reference and turns its path into a destination and
 * focus. It also sorts a URL of the application's scheme into a sign-in callback, a new-space
 * request or an in-app path. parseReference walks the scheme, authority, path, query and fragment
 * in that order, checking each part's characters through isEncoded. It answers the decoded path
 * and the still-encoded query. routeForPath splits that path on slashes and reads the "idea" and
 * "block" items through queryItem. routeForUrl relies on QUrl's parsing instead and rebuilds a
 * path from the host and the path.
 */
#include "Tarnu/Navigation/Routes.h"

#include <QStringList>

namespace tarnu {

namespace {

struct Reference {
    QString path; // percent-decoded
    std::optional<QString> query; // still percent-encoded
};

bool isAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isHex(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isUnreserved(QChar c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}
bool isSubDelim(QChar c)
{
    return QStringView(u"!$&'()*+,;=").contains(c);
}

// Every character is allowed by `allowed` or starts a well-formed percent escape.
template<typename Allowed> bool isEncoded(QStringView text, Allowed allowed)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // An escape needs two hex digits after the percent sign: "%4" (size 2) at i=0 fails
            // because 0+2 >= 2, while "%41" passes.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            // Skips both digits; the loop's ++i then moves past the second one.
            i += 2;
        } else if (!allowed(c)) {
            return false;
        }
    }
    return true;
}

bool isPchar(QChar c)
{
    return isUnreserved(c) || isSubDelim(c) || c == u':' || c == u'@';
}

bool isScheme(QStringView text)
{
    if (text.isEmpty() || !isAlpha(text.front()))
        return false;
    for (QChar c : text) {
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

bool isAuthority(QStringView authority)
{
    // The last '@' ends the user info, so any earlier '@' stays in it and fails its character
    // check.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QStringView userInfo = authority.left(at);
        if (!isEncoded(userInfo, [](QChar c) { return isUnreserved(c) || isSubDelim(c) || c == u':'; }))
            return false;
        authority = authority.mid(at + 1);
    }
    QStringView host = authority;
    QStringView port;
    // A bracketed literal is only checked for its characters (unreserved, sub-delimiters, colons);
    // its form as an address is not.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return false;
        const QStringView literal = authority.mid(1, close - 1);
        if (literal.isEmpty())
            return false;
        for (QChar c : literal) {
            if (!isUnreserved(c) && !isSubDelim(c) && c != u':')
                return false;
        }
        const QStringView rest = authority.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            port = rest.mid(1);
        }
        // The literal was checked above; an empty host lets the final check pass.
        host = {};
    } else {
        // Without brackets the last colon starts the port: "a:b:80" gives host "a:b", which fails
        // because a host may not hold ':'.
        const qsizetype colon = authority.lastIndexOf(u':');
        if (colon >= 0) {
            host = authority.left(colon);
            port = authority.mid(colon + 1);
        }
    }
    // An empty port, as in "host:", passes.
    for (QChar c : port) {
        if (!isDigit(c))
            return false;
    }
    return isEncoded(host, [](QChar c) { return isUnreserved(c) || isSubDelim(c); });
}

QString decode(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    return QUrl::fromPercentEncoding(text.toLatin1());
}

// Splits a URL reference into its parts the way RFC 3986 reads it (a text that begins with two
// slashes has an authority). Anything that is not a reference gives nothing.
std::optional<Reference> parseReference(QStringView text)
{
    // Only the ASCII characters a reference may hold are accepted (each component checks its own);
    // anything else must arrive percent-encoded.
    qsizetype i = 0;
    // The first of ":/?#" decides whether a scheme is present: "/inbox" stops at '/', and
    // "spaces/a:b" stops at '/' before its colon, so neither has one.
    while (i < text.size() && !QStringView(u":/?#").contains(text[i]))
        ++i;
    QStringView rest = text;
    if (i < text.size() && text[i] == u':') {
        // A colon before any slash ends a scheme; a relative reference cannot have one there.
        if (!isScheme(text.left(i)))
            return std::nullopt;
        rest = text.mid(i + 1);
    }

    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        qsizetype end = 0;
        while (end < rest.size() && !QStringView(u"/?#").contains(rest[end]))
            ++end;
        if (!isAuthority(rest.left(end)))
            return std::nullopt;
        rest = rest.mid(end);
    }

    qsizetype pathEnd = 0;
    while (pathEnd < rest.size() && rest[pathEnd] != u'?' && rest[pathEnd] != u'#')
        ++pathEnd;
    const QStringView path = rest.left(pathEnd);
    rest = rest.mid(pathEnd);
    if (!isEncoded(path, [](QChar c) { return isPchar(c) || c == u'/'; }))
        return std::nullopt;

    Reference reference;
    // Decoding happens after validation, so an escaped slash becomes a real one: "spaces/a%2Fb"
    // later splits into spaces, a, b.
    reference.path = decode(path);

    // The fragment allows the same characters as the query.
    const auto queryChar = [](QChar c) { return isPchar(c) || c == u'/' || c == u'?'; };
    if (rest.startsWith(u'?')) {
        qsizetype end = rest.indexOf(u'#');
        if (end < 0)
            end = rest.size();
        const QStringView query = rest.mid(1, end - 1);
        if (!isEncoded(query, queryChar))
            return std::nullopt;
        // The query is kept encoded so that queryItem splits on '&' and '=' first; an escaped
        // "%26" inside a value is then not taken as a separator.
        reference.query = query.toString();
        rest = rest.mid(end);
    }
    // The fragment is validated but not kept.
    if (rest.startsWith(u'#') && !isEncoded(rest.mid(1), queryChar))
        return std::nullopt;
    return reference;
}

// The value of the first query item with that name: nothing when there is no such item or it has no
// "=", the empty text for "name=".
std::optional<QString> queryItem(const std::optional<QString> &query, QStringView name)
{
    if (!query)
        return std::nullopt;
    // Only the first item whose decoded name matches counts: "idea&idea=b" answers nothing, not
    // "b".
    for (QStringView item : QStringView(*query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView itemName = equals < 0 ? item : item.left(equals);
        if (decode(itemName) != name)
            continue;
        if (equals < 0)
            return std::nullopt;
        return decode(item.mid(equals + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<PathRoute> routeForPath(const QString &text)
{
    const std::optional<Reference> reference = parseReference(text);
    if (!reference)
        return std::nullopt;

    // Empty segments are dropped, so "/spaces//a/" gives the segments spaces, a.
    QList<QStringView> segments;
    for (QStringView segment : QStringView(reference->path).split(u'/')) {
        if (!segment.isEmpty())
            segments.append(segment);
    }

    // An empty path, an unknown first segment or a bare "/spaces" all give this default route,
    // with writesFocus false.
    PathRoute route;
    if (segments.isEmpty())
        return route;
    const QStringView first = segments.front();
    if (first == u"spaces" && segments.size() >= 2) {
        route.destination = Destination::space(segments[1].toString());
        route.writesFocus = true;
        // An idea segment in the path wins over the query: "/spaces/a/ideas/b?idea=c" focuses b.
        if (segments.size() >= 4 && segments[2] == u"ideas")
            route.focusIdea = segments[3].toString();
        else
            route.focusIdea = queryItem(reference->query, u"idea");
        // A block is read only with an idea, so there is never a block without its idea.
        if (route.focusIdea)
            route.focusBlock = queryItem(reference->query, u"block");
    } else if (first == u"inbox") {
        route.destination = Destination::inbox();
    } else if (first == u"actions") {
        route.destination = Destination::actions();
    }
    return route;
}

UrlRoute routeForUrl(const QUrl &url)
{
    UrlRoute route;
    // A host of "auth" is a sign-in callback whatever its path or query.
    const QString host = url.host(QUrl::FullyDecoded);
    if (host == u"auth") {
        route.kind = UrlRoute::Kind::authCallback;
        return route;
    }
    const QString query = url.query(QUrl::FullyEncoded);
    // The test is a substring match on the encoded query, checked before the path is looked at.
    if (url.hasQuery() && query.contains(u"new=1")) {
        route.kind = UrlRoute::Kind::newSpace;
        return route;
    }

    const QString pathText = url.path(QUrl::FullyDecoded);
    QStringView trimmed = pathText;
    // Leading and trailing slashes are trimmed so that the join below puts exactly one slash
    // between the pieces.
    while (trimmed.startsWith(u'/'))
        trimmed = trimmed.mid(1);
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);

    QStringList pieces;
    if (!host.isEmpty())
        pieces.append(host);
    if (!trimmed.isEmpty())
        pieces.append(trimmed.toString());
    route.path = u'/' + pieces.join(u'/');
    // The query is appended still encoded, the form parseReference expects for its query.
    if (url.hasQuery())
        route.path += u'?' + query;
    return route;
}

} // namespace tarnu
