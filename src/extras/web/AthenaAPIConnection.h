#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "core/Json.h"
#include "platform/Http.h"

/// A client of a REST API with JSON answers, authorised by OAuth2 client credentials. The API's address is the
/// setting "AthenaAPIAddress"; without it every call fails. Shared-owned, because a call keeps its connection alive.
///
/// A call that is answered 401 fetches a new token and is sent once more. An error status is no failure: its JSON
/// document is the result.
class AthenaAPIConnection : public std::enable_shared_from_this<AthenaAPIConnection> {
public:
    /// Names and values, in their order.
    using Map = std::vector<std::pair<QString, QString>>;
    using Parameters = std::optional<Map>;

    AthenaAPIConnection(QString version, QString key, QString secret, QString practiceid);

    Task<> authenticate();

    /// These two send `parameters` in the query, the other two as a form.
    Task<Json> GET(const QString& path, const Parameters& parameters = {}, const Map& headers = {});
    Task<Json> DELETE(const QString& path, const Parameters& parameters = {}, const Map& headers = {});
    Task<Json> POST(const QString& path, const Parameters& parameters = {}, const Map& headers = {});
    Task<Json> PUT(const QString& path, const Parameters& parameters = {}, const Map& headers = {});

    QString GetToken() const;
    void SetToken(const QString& token);

    /// The path segment after the version; left out when empty.
    QString PracticeID;

private:
    QString Address(const QString& path) const;
    Task<Json> AuthorizedCall(HttpRequest request, Map headers, bool secondcall = false);

    const QString _version;
    const QString _key;
    const QString _secret;
    const QString _baseUrl;
    mutable std::mutex _mutex;
    QString _token;
};
