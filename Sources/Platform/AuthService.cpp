/*
 * Formats AuthError messages and decides whether a URL may carry secrets: TLS anywhere, plain http
 * or ws only to this machine.
 */
#include "Platform/AuthService.h"

#include <QHostAddress>

namespace tarnu {

AuthError::AuthError(Kind kind, int status, QString code)
    : m_kind(kind)
    , m_status(status)
    , m_code(std::move(code))
{
    // The kind is cast to an index here, so this order must match Kind's enumerators.
    static const char *const names[]
        = {"transport", "rejected", "invalid answer", "not signed in", "not configured"};
    m_what = QByteArray("authentication service: ") + names[int(kind)];
    // Kind Rejected, status 401 and code "authentication_invalid" give "authentication service:
    // rejected (HTTP 401) authentication_invalid".
    if (status)
        m_what += " (HTTP " + QByteArray::number(status) + ")";
    if (!m_code.isEmpty())
        m_what += " " + m_code.left(64).toUtf8();
}

bool isSecureOrLoopback(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == u"https" || scheme == u"wss")
        return true;
    if (scheme != u"http" && scheme != u"ws")
        return false;
    const QString host = url.host();
    const QHostAddress address(host);
    // An IP literal passes only if it is loopback; a host name passes only if it is exactly
    // localhost.
    if (!address.isNull())
        return address.isLoopback();
    return host == u"localhost";
}

} // namespace tarnu
