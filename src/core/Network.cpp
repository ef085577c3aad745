/*
 * Answers questions about adapters, name lookup and reachability, and fetches web pages. Failures
 * come back as values: false, a null string, a reason text or a WebPage with bFailed set. The
 * adapter scan runs on a worker and shares a flag and an event with the function that waits for
 * it. GetPublicIP builds on RetrieveWebPageAsync, and ValidateAutorityAsync on ValidateURLAsync.
 */
#include "core/Network.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>

#include "core/Reports.h"
#include "core/Settings.h"
#include "platform/Http.h"
#include "platform/TcpConnection.h"

namespace {

bool IsUsable(const QNetworkInterface& adapter) {
    // "Running" covers the states up and unknown; only the kernel's own word tells the other two.
    if (adapter.flags().testFlag(QNetworkInterface::IsRunning)) return true;
    // The state is read as a line with its newline, hence the trimming. An adapter whose file
    // cannot be opened counts as not usable.
    QFile state("/sys/class/net/" + adapter.name() + "/operstate");
    return state.open(QIODevice::ReadOnly) && QByteArrayList{"dormant", "testing"}.contains(state.readLine().trimmed());
}

// Holds its own share of the flag, because the waiting function may have given up and returned
// before the scan ends.
Task<> ScanAdaptersAsync(std::shared_ptr<bool> bConnected, AsyncEvent scanned) {
    try {
        *bConnected =
            co_await RunOnWorker([] { return std::ranges::any_of(QNetworkInterface::allInterfaces(), IsUsable); });
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception from HasNetworkConnection():", ex);
    }
    // Set after a failure too, so that the waiter gets its false at once instead of after the full
    // three seconds.
    scanned.Set();
}

}  // namespace

bool Utility::HasLANConnection() {
    return std::ranges::any_of(QNetworkInterface::allInterfaces(), [](const QNetworkInterface& adapter) {
        return adapter.type() == QNetworkInterface::Ethernet || adapter.type() == QNetworkInterface::Ieee80211;
    });
}

Task<bool> Utility::HasNetworkConnectionAsync() {
    const auto bConnected = std::make_shared<bool>(false);
    const AsyncEvent scanned;
    Detach(ScanAdaptersAsync(bConnected, scanned));
    if (!co_await scanned.WaitAsync(3000ms)) LogMessageJsonAsync("HasNetworkConnection() timed out after 3000 ms");
    co_return bool(*bConnected);
}

bool Utility::HasInternetConnection() {
    const QString sHost = QUrl(GetServerURL()).host();
    return !sHost.isEmpty() && !QHostInfo::fromName(sHost).addresses().isEmpty();
}

Task<QString> Utility::GetPublicIP() {
    const QString sService = GetOrSetDefaultSettingValue(Settings::PublicIPServiceAddress).trimmed();
    if (sService.isEmpty()) co_return QString();

    const WebPage page = co_await RetrieveWebPageAsync(WithDefaultScheme(sService));
    const QString sAddress = page.sText.trimmed();
    const bool bValid = !page.bFailed && Http::IsWebAddress(QUrl("http://" + sAddress, QUrl::StrictMode));
    co_return bValid ? sAddress : QString();
}

Task<WebPage> Utility::RetrieveWebPageAsync(QString sURL, QString sUserName, QString sPassword, CancelToken cancel) {
    try {
        const HttpResponse response = co_await Http::SendAsync(
            {.url = QUrl(sURL), .credentials = {sUserName, sPassword}, .timeout = Scaled(100s), .cancel = cancel});
        // A status that is no success becomes an exception here and leaves by the same path as a
        // broken connection; the cast below tells the two apart.
        response.EnsureSuccess();
        co_return WebPage{response.Text()};
    } catch (const std::exception& ex) {
        co_return WebPage{MessageOf(ex) + NL + PCLUtility::RetrieveStackTrace(ex), true,
                          dynamic_cast<const HttpStatusError*>(&ex) != nullptr};
    }
}

Task<std::pair<bool, QString>> Utility::ValidateURLAsync(QString sURL) {
    static const QHash<QString, int> defaultPorts{{"http", 80}, {"https", 443}, {"rtsp", 554}};
    const QUrl uri(sURL);
    // An explicit port wins over the scheme's default: rtsp without a port gives 554, with ":8080"
    // it gives 8080. An ftp address without a port gives -1 and is refused before any connection.
    const int iPort = uri.port(defaultPorts.value(uri.scheme(), -1));
    if (uri.host().isEmpty() || iPort < 0) co_return {false, "Invalid URI: it names no host or no port."};
    try {
        TcpConnection probe;
        co_await probe.ConnectAsync(uri.host(), static_cast<quint16>(iPort), Scaled(21s), TcpConnection::Security::None,
                                    QAbstractSocket::IPv4Protocol);
        co_return {true, QString()};
    } catch (const std::exception& ex) {
        co_return {false, MessageOf(ex)};
    }
}

Task<std::pair<bool, QString>> Utility::ValidateAutorityAsync(QString sAuthority) {
    return ValidateURLAsync("http://" + sAuthority);
}

bool PCLUtility::IsIPPrivate(const QString& sAddress) {
    static const QRegularExpression dotted(R"(^([0-9]{1,3})\.([0-9]{1,3})\.[0-9]{1,3}\.[0-9]{1,3}$)");
    const QString sUriHost = QUrl(sAddress.trimmed()).host();
    const auto match = dotted.match((sUriHost.isEmpty() ? sAddress : sUriHost).section(':', 0, 0).trimmed());
    // Without a match the captures are empty and convert to 0, so host names and IPv6 addresses
    // give false.
    const int a = match.captured(1).toInt();
    const int b = match.captured(2).toInt();
    return a == 10 || (a == 192 && b == 168) || (a == 172 && b >= 16 && b <= 31);
}
