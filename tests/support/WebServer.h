#pragma once

#include <vector>

#include <QUrl>

#include "platform/HttpMessage.h"
#include "support/Peer.h"

/// A request as the stand-in server received it.
struct WebRequest {
    QString sMethod;
    QString sTarget;  ///< Path and query.
    HttpHeaders headers;
    QString sBody;

    /// Null when there is no such header.
    QByteArray Header(QByteArrayView name) const;
};

/// A web server whose answers the test sets (tests/rig/web_server.py).
///
///     WebServer server;
///     server.Route("/page", {{"body", "Hello"}, {"auth", {"digest"}}, {"password", "secret"}});
class WebServer {
public:
    /// The options are "host" (127.0.0.2 is another host than the default), "port" and "tls".
    explicit WebServer(const nlohmann::json& options = nlohmann::json::object());

    int Port() const { return _peer.Port(); }
    QUrl Url(const QString& sPathAndQuery = {}) const;

    /// Sets the answer for a path. `Handler.answer` of the peer lists the options.
    void Route(const std::string& sPath, nlohmann::json options = nlohmann::json::object());
    /// Makes this the maker's server in the settings.
    void ActAsMakersServer() const;
    /// Makes this process accept the server's self-signed certificate.
    void TrustCertificate() const;

    std::vector<WebRequest> Requests();
    /// Runs the event loop until that many requests have arrived.
    [[nodiscard]] bool WaitForRequests(std::size_t iCount);
    int Connections();
    int OpenConnections();
    /// How many body bytes the network has taken from the server.
    qint64 BytesSent();

private:
    Peer _peer;
};
