/*
 * Builds BackendError values: the constructor derives the what() text once from domain, code and
 * message, the named factories fix the domain and code for each common failure, and equality
 * compares every field except that text.
 */
#include "Platform/BackendClient.h"

namespace tarnu {

namespace {

QByteArray describe(BackendError::Domain domain, int code, const QString &message)
{
    // Only the kind of failure and the server's own message: never arguments or tokens.
    const char *name = domain == BackendError::Domain::Url ? "url"
        : domain == BackendError::Domain::Function         ? "function"
                                                           : "client";
    // Domain Function, code 0 and message "bad input" give "backend error (function 0): bad
    // input".
    QByteArray text = QByteArray("backend error (") + name + ' ' + QByteArray::number(code) + ')';
    if (!message.isEmpty())
        text += ": " + message.toUtf8();
    return text;
}

} // namespace

BackendError::BackendError(Domain domain, int code, QString message, std::optional<JSON> data)
    : m_domain(domain)
    , m_code(code)
    , m_message(std::move(message))
    , m_data(std::move(data))
    , m_what(describe(m_domain, m_code, m_message))
{
}

BackendError BackendError::notConnected()
{
    // Url-domain errors carry no message, so their text is just the code, e.g. "backend error (url
    // -1009)".
    return BackendError(Domain::Url, kNotConnectedToInternet);
}

BackendError BackendError::authenticationRequired()
{
    return BackendError(Domain::Url, kUserAuthenticationRequired);
}

// Function errors always carry code 0; they differ only by message and data.
BackendError BackendError::function(QString message, std::optional<JSON> data)
{
    return BackendError(Domain::Function, 0, std::move(message), std::move(data));
}

BackendError BackendError::client(int code, QString message)
{
    return BackendError(Domain::Client, code, std::move(message));
}

bool BackendError::operator==(const BackendError &other) const
{
    return m_domain == other.m_domain && m_code == other.m_code && m_message == other.m_message
        && m_data == other.m_data;
}

} // namespace tarnu
