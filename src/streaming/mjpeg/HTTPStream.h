#pragma once

#include <chrono>
#include <memory>

#include <QString>
#include <QUrl>

#include "platform/Http.h"

/// What a caller may change about `HTTPStream::GetHTTPStreamAsync`.
struct HTTPStreamOptions {
    /// Ends the request, and every later read of its stream.
    CancelToken cancel{};
    /// For each read of the body.
    std::chrono::milliseconds readTimeout = 100s;
    /// The address replaces one on HTTPS that failed. The password then never crosses the network in the clear: only
    /// a Digest challenge is answered.
    bool bDigestOnly = false;
};

/// The answer to one GET for a camera's picture or stream. It stays on the thread that asked for it.
class HTTPStream {
public:
    /// Opens the address, with the credentials only when the camera asks for them, as platform/HttpAuthentication.h
    /// says. An HTTPS address that cannot be reached is tried once more as HTTP. Never throws and never gives null; the
    /// course of it goes to the debugging log.
    static Task<std::shared_ptr<HTTPStream>> GetHTTPStreamAsync(QUrl uri, QString sUserName, QString sPassword,
                                                                HTTPStreamOptions options = {});

    /// Opens an HTTPS address as HTTP on the default port; null for any other address. The user chose to protect the
    /// password, so here it is only given to a Digest challenge.
    static Task<std::shared_ptr<HTTPStream>> TryBacupHTTPStreamAsync(QUrl uri, QString sUserName, QString sPassword,
                                                                     HTTPStreamOptions options = {});

    /// Closes the connection, as dropping this object and its stream does.
    void Dispose();

    /// The body; null when the camera gave none.
    std::shared_ptr<HttpBodyStream> stream;
    /// Why there is no body, for the user.
    QString sError;
    /// The camera asked for Basic credentials where only Digest may be answered (`bDigestOnly`).
    bool bBasicRefused = false;
    /// The camera has refused the user name or password.
    bool bCredentialsRefused = false;
    /// They were not sent: the camera has refused them before, as often as its account allows, or log-ins with them
    /// have had no answer (`bCredentialsUnanswered`).
    bool bCredentialsHeldBack = false;
    /// They are held back since log-ins with them got no answer, which the camera may not have taken for refusals.
    bool bCredentialsUnanswered = false;
};
