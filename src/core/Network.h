#pragma once

#include <utility>

#include <QString>

#include "platform/Async.h"

/// A page's text or, when `bFailed`, the failure's message and origin in its place.
struct WebPage {
    QString sText;
    bool bFailed = false;
    bool bRefused = false;  ///< The failure is the server's own answer: a status that is no success.
};

/// Simple questions about the network. Nothing here throws.
namespace Utility {

/// Whether there is a wired or wireless adapter, connected or not.
bool HasLANConnection();

/// Whether any adapter, loopback included, is usable. False when finding out takes more than three seconds.
Task<bool> HasNetworkConnectionAsync();

/// Whether the name of the maker's server resolves; false when none is set. Blocks.
bool HasInternetConnection();

/// This network's public address. Null when no service is set for that, or it gives no address.
Task<QString> GetPublicIP();

/// Fetches a page. The credentials are given when its server asks for them. A status that is no success is a failure.
Task<WebPage> RetrieveWebPageAsync(QString sURL, QString sUserName = {}, QString sPassword = {},
                                   CancelToken cancel = {});

/// Whether the address's host and port accept a TCP connection over IPv4, and if not, why.
Task<std::pair<bool, QString>> ValidateURLAsync(QString sURL);
/// The same for a host with an optional port, 80 by default.
Task<std::pair<bool, QString>> ValidateAutorityAsync(QString sAuthority);

}  // namespace Utility

namespace PCLUtility {

/// Whether an address, a host with a port or a URL names a host in 10/8, 172.16/12 or 192.168/16.
bool IsIPPrivate(const QString& sAddress);

}  // namespace PCLUtility
