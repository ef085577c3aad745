/*
 * Builds requests to the API, adds a bearer token and parses the JSON answers. GET and DELETE put
 * their parameters in the query, POST and PUT in a form body, and all four meet in AuthorizedCall.
 * On a 401 that method runs authenticate, which stores a new token, and then sends the request
 * again. So a caller need not authenticate first. Calls share the token, which is read and written
 * under a mutex.
 */
#include "extras/web/AthenaAPIConnection.h"

#include <QRegularExpression>

#include "core/Settings.h"

namespace {

using Map = AthenaAPIConnection::Map;

constexpr Setting<QString> kBaseAddress{"AthenaAPIAddress", [] { return QString(""); }};

// Strips slashes at the ends of each part only and drops empty parts, so no double slash arises:
// "/v1/", "" and "/a/b" give "v1/a/b".
QString PathJoin(QStringList parts) {
    parts.replaceInStrings(QRegularExpression("^/+|/+$"), "");
    parts.removeAll("");
    return parts.join('/');
}

QByteArray UrlEncode(const Map& map) {
    const auto encode = [](const QString& sText) {
        // Blanks are spared from the encoding and then become plus signs. A real plus is already
        // %2B by then, so the two stay apart: "a b+c" gives "a+b%2Bc".
        return sText.toUtf8().toPercentEncoding(" !*()", "~").replace(' ', '+');
    };
    QByteArrayList pairs;
    for (const auto& [sName, sValue] : map) pairs << encode(sName) + '=' + encode(sValue);
    return pairs.join('&');
}

HttpRequest WithQuery(const QByteArray& method, const QString& sAddress, const std::optional<Map>& parameters) {
    return {.url = QUrl(parameters ? sAddress + '?' + UrlEncode(*parameters) : sAddress), .method = method};
}

HttpRequest WithForm(const QByteArray& method, const QString& sAddress, const std::optional<Map>& parameters) {
    return {.url = QUrl(sAddress),
            .method = method,
            .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
            .body = UrlEncode(parameters.value_or(Map()))};
}

// Removes the name in any letter case first, so a request never carries two values for a header
// set here.
void SetHeader(HttpRequest& request, const QByteArray& name, const QByteArray& value) {
    std::erase_if(request.headers,
                  [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    request.headers.emplace_back(name, value);
}

}  // namespace

// The base address is read once, so a later change of the setting reaches only new connections.
AthenaAPIConnection::AthenaAPIConnection(QString version, QString key, QString secret, QString practiceid)
    : PracticeID(std::move(practiceid)),
      _version(std::move(version)),
      _key(std::move(key)),
      _secret(std::move(secret)),
      _baseUrl(Utility::PeekSettingValue(kBaseAddress)) {}

Task<> AthenaAPIConnection::authenticate() {
    static const QHash<QString, QString> paths{
        {"v1", "/oauth"}, {"preview1", "/oauthpreview"}, {"openpreview1", "/oauthopenpreview"}};
    if (!paths.contains(_version)) throw Error(ErrorKind::NotFound, "Unknown API version: " + _version);

    // Keeps the connection alive while the coroutine is suspended. The object must already be
    // owned by a shared_ptr, or this throws.
    const auto self = shared_from_this();
    auto request =
        WithForm("POST", PathJoin({_baseUrl, paths[_version], "/token"}), Map{{"grant_type", "client_credentials"}});
    SetHeader(request, "Authorization", Http::BasicAuthorization(_key, _secret));
    const auto response = co_await Http::SendAsync(std::move(request));
    response.EnsureSuccess();

    const auto answer = ParseJson(response.body);
    const auto& token = JsonMember(answer, "access_token");
    if (!token.is_string()) throw Error(ErrorKind::InvalidData, "The answer holds no access token.");
    SetToken(token.get<QString>());
}

Task<Json> AthenaAPIConnection::GET(const QString& path, const Parameters& parameters, const Map& headers) {
    return AuthorizedCall(WithQuery("GET", Address(path), parameters), headers);
}

Task<Json> AthenaAPIConnection::DELETE(const QString& path, const Parameters& parameters, const Map& headers) {
    return AuthorizedCall(WithQuery("DELETE", Address(path), parameters), headers);
}

Task<Json> AthenaAPIConnection::POST(const QString& path, const Parameters& parameters, const Map& headers) {
    return AuthorizedCall(WithForm("POST", Address(path), parameters), headers);
}

Task<Json> AthenaAPIConnection::PUT(const QString& path, const Parameters& parameters, const Map& headers) {
    return AuthorizedCall(WithForm("PUT", Address(path), parameters), headers);
}

QString AthenaAPIConnection::GetToken() const {
    const std::lock_guard lock(_mutex);
    return _token;
}

void AthenaAPIConnection::SetToken(const QString& token) {
    const std::lock_guard lock(_mutex);
    _token = token;
}

QString AthenaAPIConnection::Address(const QString& path) const {
    return PathJoin({_baseUrl, _version, PracticeID, path});
}

Task<Json> AthenaAPIConnection::AuthorizedCall(HttpRequest request, Map headers, bool secondcall) {
    const auto self = shared_from_this();
    SetHeader(request, "Authorization", "Bearer " + GetToken().toUtf8());
    // Applied after the token, so a caller's own Authorization header replaces it, on the second
    // attempt as well.
    for (const auto& [sName, sValue] : headers) SetHeader(request, sName.toUtf8(), sValue.toUtf8());

    const auto response = co_await Http::SendAsync(request);
    // The flag limits the retry to one; a second 401 is parsed and returned like any other answer.
    if (response.iStatus != 401 || secondcall) co_return ParseJson(response.body);

    co_await authenticate();
    // The request still holds the old token; the nested call replaces it with the one just stored.
    co_return co_await AuthorizedCall(std::move(request), std::move(headers), true);
}
