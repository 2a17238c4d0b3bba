#pragma once

#include "session/service/APIError.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace lorvane {

class APIClient;

/// Sign-in in the user's web browser: an authorization-code flow with PKCE (S256). It asks the service for
/// a sign-in request, opens the service's sign-in page in the browser, waits for the browser to hand the
/// "lorvane://auth/callback" URL back (through the desktop entry and the single-instance channel), checks
/// it, exchanges the code for a token set and gives that to the service client. Main thread only.
class BrowserAuthentication : public QObject
{
    Q_OBJECT

public:
    /// Opens a URL in the user's browser; false when no browser could be started.
    using Opener = std::function<bool(const QUrl&)>;

    /// How long a sign-in waits for the browser before it gives up as cancelled: long enough to create an
    /// account or reset a password on the way.
    static constexpr int kTimeLimitMs = 15 * 60 * 1000;

    /// A sign-in through `client`, or through the shared client when none is given.
    explicit BrowserAuthentication(APIClient* client = nullptr, QObject* parent = nullptr);
    ~BrowserAuthentication() override;

    /// The window the user works in; brought forward again when the browser hands the sign-in back. The
    /// application shell keeps it current; the sign-in only reads it.
    QPointer<QWidget> anchor;

    /// Runs the whole sign-in and returns once the token set is stored. Throws `APIError` for a refused or
    /// unusable step ("Invalid sign-in response.", "Could not open the browser.", "Sign-in cancelled."),
    /// the service client's errors for the two requests, and `Keychain::KeyError` when no secure random
    /// bytes can be made or the tokens cannot be stored. Starting a new sign-in ends a waiting one as
    /// cancelled.
    QCoro::Task<void> signIn();

    /// Ends the sign-in in progress as "Sign-in cancelled.".
    void cancel();

    /// Hands the browser's callback URL to the newest sign-in. False, and the URL is dropped, when no
    /// sign-in waits for one (none runs, or its browser page has not been opened yet) or when the URL does
    /// not carry the waiting sign-in's state exactly once; the sign-in then goes on waiting.
    bool receiveCallback(const QUrl& url);

    /// Whether a sign-in has opened the browser and waits for its callback.
    bool isWaiting() const;

    /// Replaces the browser launcher (the desktop's URL handler by default).
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    /// Replaces the time limit; for tests.
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    /// 32 secure random bytes as unpadded Base64url: 43 characters. Throws `Keychain::KeyError::write`
    /// when the system's generator fails.
    static QString randomValue();
    /// The S256 challenge of a verifier: unpadded Base64url of the SHA-256 of its UTF-8 bytes.
    static QString challenge(const QString& verifier);

private:
    struct Attempt;

    void finish(const std::shared_ptr<Attempt>& attempt, std::optional<QUrl> url, std::optional<APIError> error);

    APIClient* m_client;
    Opener m_opener;
    int m_timeLimitMs = kTimeLimitMs;
    std::shared_ptr<Attempt> m_current;
};

} // namespace lorvane
