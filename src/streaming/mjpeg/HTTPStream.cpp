#include "streaming/mjpeg/HTTPStream.h"

#include <atomic>
#include <utility>

#include "core/Digest.h"
#include "core/Reports.h"
#include "core/Strings.h"

namespace {

using Body = std::shared_ptr<HttpBodyStream>;

constexpr auto kRequestTimeout = 10s;
/// A redirect may lead to an address with a challenge of its own.
constexpr int kMaxChallenges = 3;

/// The Digest nonce count, shared by all streams of the process.
std::atomic<std::uint32_t> nc = 0;

bool IsChallenge(const HttpResponseHead& head) {
    return head.iStatus == 401 || head.iStatus == 407;
}

/// Whether no HTTP conversation came about, as opposed to one that went badly.
bool IsUnreachable(ErrorKind kind) {
    return kind == ErrorKind::Refused || kind == ErrorKind::Unreachable || kind == ErrorKind::HostNotFound ||
           kind == ErrorKind::Tls || kind == ErrorKind::TimedOut;
}

/// One call of `GetHTTPStreamAsync` for one address.
class Opening {
public:
    Opening(QUrl uri, HttpCredentials credentials, HTTPStreamOptions options)
        : _uri(std::move(uri)), _credentials(std::move(credentials)), _options(std::move(options)) {}

    static Task<std::shared_ptr<HTTPStream>> RunAsync(Opening opening) {
        co_await opening.OpenAsync();
        PCLUtility::AddLog(opening._log.GetLog());
        co_return opening._result;
    }

private:
    Task<> OpenAsync() {
        if (_credentials.sUserName.isEmpty()) _log.AddLog("No credential.");
        bool bFallBack = false;
        try {
            _result->stream = co_await RequestAsync();
        } catch (const std::exception& ex) {
            _result->sError = MessageOf(ex);
            LogFailure(ex);
            bFallBack = IsSecure() && IsUnreachable(KindOf(ex));
        }
        if (!bFallBack) co_return;

        const auto backup = co_await HTTPStream::TryBacupHTTPStreamAsync(_uri, _credentials.sUserName,
                                                                         _credentials.sPassword, _options);
        if (backup->stream) {
            _result = backup;
            _log.AddLog("Obtained a backup HTTPStream successfully for " + _uri.toString());
        } else {
            _log.AddLog("Tried to get a backup HTTPStream but failed for " + _uri.toString());
            if (backup->bBasicRefused) _result = backup;  // that is what the user can mend
        }
    }

    /// The body of a successful answer; anything else throws.
    Task<Body> RequestAsync() {
        const QByteArray authorization = _credentials.bBasicUpFront ? Basic() : QByteArray();
        Body answer = co_await FirstAttemptAsync(authorization);
        if (!answer) {
            answer = co_await GetAsync(_uri, authorization);
            LogStatus(answer->Head());
        }
        if (IsChallenge(answer->Head())) answer = co_await AuthenticateAsync(std::move(answer));
        if (_result->bBasicRefused && !_bDigestAnswered && IsChallenge(answer->Head())) {
            throw Error(ErrorKind::Denied, XRUtils::GetString("the_password_was_not_sent_in_the_clear_"));
        }
        answer->Head().EnsureSuccess();
        co_return answer;
    }

    /// A success or a challenge; null after a failure that is worth a second try.
    Task<Body> FirstAttemptAsync(QByteArray authorization) {
        try {
            const Body answer = co_await GetAsync(_uri, authorization);
            if (!IsChallenge(answer->Head())) answer->Head().EnsureSuccess();
            if (answer->Head().iStatus == 401) _log.AddLog("401 HttpRequestException error from GetStreamAsync(uri).");
            co_return answer;
        } catch (const Error& ex) {
            const ErrorKind kind = ex.Kind();
            const bool bFinal = kind == ErrorKind::TimedOut || kind == ErrorKind::Cancelled ||
                                kind == ErrorKind::InvalidArgument || (IsSecure() && IsUnreachable(kind));
            if (bFinal) throw;
            _log.AddLog("HttpRequestException. " + ex.Message());
        }
        co_return Body();
    }

    Task<Body> AuthenticateAsync(Body answer) {
        _log.AddLog("Authentication requested.");
        QUrl answered;
        for (int i = 0; i < kMaxChallenges && IsChallenge(answer->Head()); ++i) {
            // Credentials never follow a redirect to another host.
            const QUrl url = answer->Head().url;
            if (url == answered || url.host() != _uri.host() || _credentials.sUserName.isEmpty()) break;
            const QByteArray authorization = AnswerChallenge(answer->Head());
            if (authorization.isEmpty()) break;

            answered = url;
            answer.reset();  // some cameras serve one connection at a time
            answer = co_await GetAsync(url, authorization);
            if (authorization.startsWith("Digest")) ReportOddRefusal(answer->Head());
        }
        co_return answer;
    }

    /// The Authorization value to try next; empty when there is none.
    QByteArray AnswerChallenge(const HttpResponseHead& head) {
        QByteArray basic;
        for (const auto& [sScheme, sParameter] : head.Challenges()) {
            const auto challenge = DigestAuthenticationHeader::Parse(sParameter);
            if (sScheme.contains("DIGEST", Qt::CaseInsensitive) && challenge.IsAnswerable()) {
                _log.AddLog("Requesting parameter: " + sParameter);
                _log.AddLog("Server response header: " + NL + challenge.ToString());
                const QString sValue =
                    "Digest " + Utility::DigestAuthValue(_credentials.sUserName, _credentials.sPassword, challenge,
                                                         ++nc, head.url, "GET");
                _log.AddLog("Request header: " + NL + "Authorization: " + sValue);
                _bDigestAnswered = true;
                return sValue.toUtf8();
            }
            if (sScheme.compare("Basic", Qt::CaseInsensitive) == 0) {
                if (_options.bDigestOnly) {
                    RefuseBasic(head);
                } else if (!_credentials.bBasicUpFront) {
                    basic = Basic();
                }
                continue;
            }
            const QString sEntry = "Unhandled authorization scheme in GetHTTPStreamAsync(): " + sScheme + NL +
                                   "Base address: " + head.url.toString(QUrl::RemovePath | QUrl::RemoveQuery);
            _log.AddLog(sEntry);
            PCLUtility::AddLog(sEntry);
        }
        return basic;
    }

    /// The address was reached by leaving HTTPS, and Basic would show the password to anyone on the way.
    void RefuseBasic(const HttpResponseHead& head) {
        if (std::exchange(_result->bBasicRefused, true)) return;
        const QString sEntry = "Basic authentication refused: " + head.url.toString(QUrl::RemoveQuery) +
                               " was reached over plain HTTP after HTTPS failed, and would see the password.";
        _log.AddLog(sEntry);
        PCLUtility::AddLog(sEntry);
    }

    Task<Body> GetAsync(const QUrl& url, const QByteArray& authorization) const {
        HttpRequest request{
            .url = url, .timeout = kRequestTimeout, .readTimeout = _options.readTimeout, .cancel = _options.cancel};
        if (!authorization.isEmpty()) request.headers.emplace_back("Authorization", authorization);
        return Http::OpenAsync(std::move(request));
    }

    void LogStatus(const HttpResponseHead& head) {
        const QString sAddress = _uri.toString();
        if (head.IsSuccess()) return _log.AddLog("Connection accepted.");
        if (IsChallenge(head)) return;
        switch (head.iStatus) {
            case 404: return _log.AddLog("NotFound for " + sAddress);
            case 503: return _log.AddLog("ServiceUnavailable for " + sAddress);
            case 500: return _log.AddLog("HTTP internal server error for " + sAddress);
            default:
                Utility::LogMessageJsonAsync("Unhandled HttpStatusCode in GetImage: " + QString::number(head.iStatus) +
                                             " " + head.sReason + NL + sAddress);
        }
    }

    /// Cameras refuse a Digest answer in many ways; only one that is not known yet is of interest to the maker.
    static void ReportOddRefusal(const HttpResponseHead& head) {
        constexpr std::array kKnown{400, 401, 403, 404, 408, 490, 500, 502, 503};
        try {
            if (std::ranges::count(kKnown, head.iStatus) == 0) head.EnsureSuccess();
        } catch (const HttpStatusError& ex) {
            Utility::LogMessageJsonExAsynch("HttpRequestException after sending Digest authentication header.", ex);
        }
    }

    void LogFailure(const std::exception& ex) {
        const QString sMessage = MessageOf(ex);
        const ErrorKind kind = KindOf(ex);
        if (kind == ErrorKind::TimedOut) {
            _log.AddLog(sMessage);
        } else if (kind == ErrorKind::Cancelled) {
            _log.AddLog("OperationCanceledException: " + sMessage);
        } else if (dynamic_cast<const HttpStatusError*>(&ex) || IsUnreachable(kind) || kind == ErrorKind::InvalidData) {
            _log.AddLog("HttpRequestException: " + sMessage);
        } else if (kind == ErrorKind::Reset || kind == ErrorKind::IO) {
            _log.AddLog("IOException: " + sMessage);
        } else if (kind == ErrorKind::Denied && _result->bBasicRefused) {
            _log.AddLog(sMessage);
        } else if (kind == ErrorKind::Denied) {
            _log.AddLog("SecurityException: " + sMessage);
            Utility::LogMessageJsonExAsynch("SecurityException in getting a snapshot. ", ex);
        } else if (kind == ErrorKind::InvalidArgument || dynamic_cast<const std::bad_alloc*>(&ex)) {
            _log.AddLog(sMessage + "  sURL:" + _uri.toString());
        } else {
            _log.AddLog(sMessage + " sURL:" + _uri.toString());
            Utility::LogMessageJsonExAsynch("Exception in getting a GetHTTStreamAsync(). " + NL + _log.GetLog(), ex);
        }
    }

    bool IsSecure() const { return _uri.scheme() == "https"; }

    QByteArray Basic() const {
        if (_credentials.sUserName.isEmpty()) return {};
        return Http::BasicAuthorization(_credentials.sUserName, _credentials.sPassword);
    }

    QUrl _uri;
    HttpCredentials _credentials;
    HTTPStreamOptions _options;
    SimpleLogger _log{"GetHTTPStreamAsync for " + _uri.toString()};
    std::shared_ptr<HTTPStream> _result = std::make_shared<HTTPStream>();
    bool _bDigestAnswered = false;
};

}  // namespace

Task<std::shared_ptr<HTTPStream>> HTTPStream::GetHTTPStreamAsync(QUrl uri, QString sUserName, QString sPassword,
                                                                 HTTPStreamOptions options) {
    const bool bBasicUpFront = !options.bDigestOnly;
    return Opening::RunAsync(
        {uri, {.sUserName = sUserName, .sPassword = sPassword, .bBasicUpFront = bBasicUpFront}, options});
}

Task<std::shared_ptr<HTTPStream>> HTTPStream::TryBacupHTTPStreamAsync(QUrl uri, QString sUserName, QString sPassword,
                                                                      HTTPStreamOptions options) {
    if (uri.scheme() != "https") co_return std::shared_ptr<HTTPStream>();
    uri.setScheme("http");
    uri.setPort(-1);
    PCLUtility::AddLog("Calling GetHTTPStreamAsync() again with an HTTP URL converted from the original HTTPS URL.");
    options.bDigestOnly = true;
    co_return co_await Opening::RunAsync({uri, {.sUserName = sUserName, .sPassword = sPassword}, options});
}

void HTTPStream::Dispose() {
    if (stream) std::exchange(stream, nullptr)->Close();
}
