#include "support/WebServer.h"

#include <QSslConfiguration>

#include "core/Settings.h"
#include "support/Wait.h"

QByteArray WebRequest::Header(QByteArrayView name) const {
    return HttpResponseHead{.headers = headers}.Header(name);
}

WebServer::WebServer(const nlohmann::json& options) : _peer("web_server", options) {}

QUrl WebServer::Url(const QString& sPathAndQuery) const {
    return QString::fromStdString(_peer.Info().at("url")) + sPathAndQuery;
}

void WebServer::Route(const std::string& sPath, nlohmann::json options) {
    options["path"] = sPath;
    _peer.Call("route", options);
}

void WebServer::ActAsMakersServer() const {
    Utility::SetSettingValue(Settings::ServerAddress, Url().toString());
}

void WebServer::TrustCertificate() const {
    auto configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(QSslCertificate(QByteArray::fromStdString(_peer.Info().at("certificate"))));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

std::vector<WebRequest> WebServer::Requests() {
    std::vector<WebRequest> requests;
    for (const auto& record : _peer.Call("requests")) {
        const auto text = [&](const char* sName) { return QString::fromStdString(record.at(sName)); };
        HttpHeaders headers;
        for (const auto& header : record.at("headers")) {
            headers.emplace_back(QByteArray::fromStdString(header.at(0)), QByteArray::fromStdString(header.at(1)));
        }
        requests.push_back({text("method"), text("target"), std::move(headers), text("body")});
    }
    return requests;
}

bool WebServer::WaitForRequests(std::size_t iCount) {
    return WaitFor([&] { return Requests().size() >= iCount; });
}

int WebServer::Connections() {
    return _peer.Call("counts").at("connections");
}

int WebServer::OpenConnections() {
    return _peer.Call("counts").at("open");
}

qint64 WebServer::BytesSent() {
    return _peer.Call("counts").at("sent");
}
