// The pieces of the browser sign-in that hold no state: PKCE values, the sign-in page address, the
// checks an incoming callback must pass, and the code exchange's request and answer.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkRequest;

namespace tarnu::signin {

// A sign-in that waits for its browser callback.
struct Pending {
    QString verifier;
    QString state;
};

// Standard base64 without line breaks, "+" as "-", "/" as "_", and no "=" padding.
QString base64Url(QByteArrayView bytes);
// `count` bytes of the system's secure random generator, as unpadded base64url text.
QString random(int count);
// The S256 challenge of a verifier: the unpadded base64url SHA-256 digest of its UTF-8 bytes.
QString challenge(const QString &verifier);

// Compares without an early exit, so that the time taken says nothing about where texts differ.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

// The site's desktop sign-in page: "sign-in/desktop" under `site`, with the query items
// "provider" (only when given), "challenge" and "state", in that order.
std::optional<QUrl> signInPageUrl(
    const QUrl &site, const std::optional<QString> &provider, const QString &challenge, const QString &state);

// The code a callback carries when it passes every check, in order: scheme "tarnu", host "auth",
// path "/callback", a query, a first "code" and a first "state" item with values, and a pending
// sign-in whose state equals the received one. None when any check fails.
std::optional<QString> acceptedCode(const QUrl &url, const std::optional<Pending> &pending);

// The exchange of code and verifier for a sign-in ticket: POST to "/desktop-auth/exchange" under the
// HTTP-actions address, JSON, 60-second timeout, no redirects followed.
QUrl exchangeUrl(const QUrl &httpActions);
QNetworkRequest exchangeRequest(const QUrl &httpActions);
QByteArray exchangeBody(const QString &code, const QString &verifier);
// The ticket of an answer: status exactly 200 and a JSON object whose "ticket" is a string.
std::optional<QString> ticketFrom(int status, const QByteArray &body);

} // namespace tarnu::signin
