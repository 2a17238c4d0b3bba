/*
 * Builds the two exception types of service calls, each with its what() text formatted once at
 * construction, so the noexcept what() only returns a pointer into a stored string.
 */
#include "session/service/APIError.h"

namespace lorvane {

// `message` here is the member, already filled because it is declared before `m_what`;
// `errorMessage` has been moved from by then.
APIError::APIError(int errorStatus, QString errorMessage, double errorRetryAfter)
    : status(errorStatus), message(std::move(errorMessage)), retryAfter(errorRetryAfter),
      m_what(QStringLiteral("APIError %1: %2").arg(errorStatus).arg(message).toStdString())
{}

TransportError::TransportError(QNetworkReply::NetworkError code, QString detail)
    : m_code(code), m_detail(std::move(detail)),
      m_what(QStringLiteral("transport error %1: %2").arg(int(code)).arg(m_detail).toStdString())
{}

QString TransportError::errorDescription() const
{
    // Codes for an unreachable or silent server share one sentence; others, such as a failed TLS
    // handshake, take the default.
    switch (m_code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("Server unavailable.");
    default:
        return QStringLiteral("The request could not be completed.");
    }
}

} // namespace lorvane
