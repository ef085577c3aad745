#pragma once

#include "platform/DigestAuthenticationHeader.h"
#include "platform/LogInRefusals.h"
#include "streaming/rtsp/RTSPOptions.h"

class DecoderLog;
struct RTSPResponse;

enum class AuthenticationMethod { None = 0, Basic = 1, Digest = 2 };

/// Answers the challenges of a camera's RTSP server and of the HTTP server in front of its tunnel. What it has learnt
/// outlasts reconnections.
class RTSPAuthenticator {
public:
    enum class Layer { RTSP, HTTP };

    /// Both must outlive the authenticator.
    RTSPAuthenticator(const RTSPOptions& options, DecoderLog& log) : _options(options), _log(log) {}

    /// The "Authorization" line of a request with its line end; empty while none has been asked for. `sUri` is the
    /// Request-URI as the request line gives it, which a Digest answer names.
    QString AuthorizationLine(Layer layer, const QString& sMethod, const QString& sUri);

    /// Takes the challenge of a 401 answer. False from the fourth refusal in a row on, and once the camera's paths
    /// together have had as many refused (platform/LogInRefusals.h): cameras lock accounts.
    bool HandleAuthorizationResponse(const RTSPResponse& response);
    /// The camera has answered a request. Many cameras answer OPTIONS without looking at the credentials, so only a
    /// media description (`bDescribed`) given for them clears the refusals of the camera's other paths.
    void ResetCount(bool bDescribed = false);

private:
    struct Challenge {
        AuthenticationMethod method = AuthenticationMethod::None;
        DigestAuthenticationHeader digest;
        /// The last count that went with the digest's nonce, and the client nonce of a session form's key.
        std::uint32_t nc = 0;
        QString sCnonce;
    };

    static Challenge Choose(const RTSPResponse& response);
    LogInRefusals::LogIn LogInOf() const;
    Challenge& ChallengeOf(Layer layer) { return layer == Layer::HTTP ? _http : _rtsp; }

    const RTSPOptions& _options;
    DecoderLog& _log;
    Challenge _rtsp;
    Challenge _http;
    int _iAuthenticationCount = 0;
    /// The log-in that the requests since the last challenge have made.
    LogInRefusals::Attempt _attempt;
};
