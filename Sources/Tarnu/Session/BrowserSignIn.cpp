/*
 * Builds and checks each part of a PKCE browser sign-in without keeping state between calls. A
 * caller makes the verifier and state with random, then sends challenge(verifier) and the state
 * out through signInPageUrl. Each callback URL is passed, together with its Pending, to
 * acceptedCode. An accepted code goes with the verifier through exchangeRequest and exchangeBody,
 * and the reply's status and body go to ticketFrom.
 */
#include "Tarnu/Session/BrowserSignIn.h"

#include "TarnuCore/JSON/JSON.h"

#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <vector>

namespace tarnu::signin {

QString base64Url(QByteArrayView bytes)
{
    return QString::fromLatin1(
        bytes.toByteArray().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString random(int count)
{
    // The system generator reads the kernel's random source; Qt aborts rather than hand out weak
    // bytes, so there is no failure to handle here.
    std::vector<quint32> words(size_t((count + 3) / 4));
    // The buffer is rounded up to whole four-byte words: count 30 gives 8 words (32 bytes), and
    // the view below keeps only the first 30; count 16 gives 4 words and 22 characters of text.
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArrayView bytes(reinterpret_cast<const char *>(words.data()), count);
    const QString text = base64Url(bytes);
    // The raw words are overwritten once encoded, so only the returned text holds the random
    // bytes.
    std::fill(words.begin(), words.end(), 0u);
    return text;
}

QString challenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    // The lengths are public (the state is always 22 characters); only the contents are compared
    // in constant time.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Each byte pair's XOR is ORed in, so one differing bit anywhere leaves the result nonzero:
    // 'a' against 'b' adds 0x03.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return difference == 0;
}

std::optional<QUrl> signInPageUrl(
    const QUrl &site, const std::optional<QString> &provider, const QString &challenge, const QString &state)
{
    if (!site.isValid() || site.isRelative())
        return std::nullopt;
    QUrl url = site;
    QString path = url.path(QUrl::FullyEncoded);
    // The slash puts the page under the site's own path: a path of "/app" gives
    // "/app/sign-in/desktop", and an empty path gives "/sign-in/desktop".
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("sign-in/desktop"), QUrl::StrictMode);
    QString query;
    const auto add = [&query](const char *name, const QString &value) {
        if (!query.isEmpty())
            query += u'&';
        // Each value is percent-encoded here, so an '&', '=' or '+' inside a provider, challenge
        // or state cannot split an item or change its meaning.
        query += QLatin1String(name) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    if (provider)
        add("provider", *provider);
    add("challenge", challenge);
    add("state", state);
    url.setQuery(query, QUrl::StrictMode);
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

namespace {

std::optional<QString> firstValue(const QList<std::pair<QString, QString>> &items, QStringView name)
{
    for (const auto &[key, value] : items) {
        // Only the first item with a given name counts, and an empty value counts as absent:
        // "code=&code=abc" yields none.
        if (key == name)
            return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> acceptedCode(const QUrl &url, const std::optional<Pending> &pending)
{
    if (url.scheme() != u"tarnu")
        return std::nullopt;
    if (url.host() != u"auth")
        return std::nullopt;
    if (url.path(QUrl::FullyDecoded) != u"/callback")
        return std::nullopt;
    if (!url.hasQuery())
        return std::nullopt;
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const std::optional<QString> code = firstValue(items, u"code");
    if (!code)
        return std::nullopt;
    const std::optional<QString> state = firstValue(items, u"state");
    if (!state)
        return std::nullopt;
    if (!pending || !constantTimeEquals(state->toUtf8(), pending->state.toUtf8()))
        return std::nullopt;
    return code;
}

QUrl exchangeUrl(const QUrl &httpActions)
{
    QUrl url = httpActions;
    QString path = url.path(QUrl::FullyEncoded);
    // Every trailing slash is removed, so "/api//" and "/api" both give
    // "/api/desktop-auth/exchange".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/desktop-auth/exchange"), QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QNetworkRequest exchangeRequest(const QUrl &httpActions)
{
    QNetworkRequest request(exchangeUrl(httpActions));
    request.setRawHeader("content-type", "application/json");
    request.setTransferTimeout(60000);
    // The verifier goes to the exchange address and nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QByteArray exchangeBody(const QString &code, const QString &verifier)
{
    return JSON::object({{QStringLiteral("code"), JSON(code)}, {QStringLiteral("verifier"), JSON(verifier)}})
        .rawUtf8();
}

std::optional<QString> ticketFrom(int status, const QByteArray &body)
{
    // Any other status yields none, including a redirect, which the request does not follow.
    if (status != 200)
        return std::nullopt;
    const std::optional<JSON> parsed = JSON::parse(body);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JSON ticket = (*parsed)["ticket"];
    if (!ticket.isString())
        return std::nullopt;
    return ticket.toString();
}

} // namespace tarnu::signin
