#pragma once

#include "core/jobs/CancellationError.h"

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <string>

namespace lorvane {

/// The error of every service call that gets as far as a reply, or that finds nobody signed in.
struct APIError : public std::exception
{
    /// The retry delay when the service gives no usable "Retry-After".
    static constexpr double kDefaultRetryAfter = 5;

    /// The HTTP status of the error reply; 0 when no usable HTTP reply exists, 401 when nobody is signed
    /// in or the sign-in callback is refused, 422 for text that a tool's limits refuse.
    int status = 0;
    /// The sentence shown to the user, in English; translated only when shown.
    QString message;
    /// Seconds the service asks the client to wait before trying again.
    double retryAfter = kDefaultRetryAfter;

    APIError() = default;
    APIError(int status, QString message, double retryAfter = kDefaultRetryAfter);

    /// The text shown for this error: `message`.
    QString errorDescription() const { return message; }
    const char* what() const noexcept override { return m_what.c_str(); }

    bool operator==(const APIError& other) const
    {
        return status == other.status && message == other.message && retryAfter == other.retryAfter;
    }

private:
    std::string m_what;
};

/// A request that never got a reply: no connection, a refused or dropped connection, a time-out. Kept
/// apart from `APIError` because a caller may retry these (the polling of a job does) while an error
/// reply of the service is final.
class TransportError : public std::exception
{
public:
    explicit TransportError(QNetworkReply::NetworkError code, QString detail = {});

    /// The network layer's code of the failure.
    QNetworkReply::NetworkError code() const { return m_code; }
    /// The network layer's own description, for the log only.
    const QString& detail() const { return m_detail; }
    /// The sentence shown to the user, in English: "Server unavailable." when the service could not be
    /// reached or did not answer in time, else "The request could not be completed.".
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_detail;
    std::string m_what;
};

} // namespace lorvane
