/*
 * Opens one address and turns success or failure into an `HTTPStream` that callers can inspect
 * without catching anything. `RunAsync` keeps an `Opening` alive while `OpenAsync` awaits
 * `RequestAsync`, which either gives a body or marks the result and throws. `OpenAsync` catches
 * that, fills in the error and, for an HTTPS address that could not be reached, goes through
 * `TryBacupHTTPStreamAsync` to a second `Opening` over HTTP. That one has no HTTPS address and so
 * cannot fall back again. Entries gather in the opening's own log, which goes to the debugging log
 * in one piece at the end.
 */
#include "streaming/mjpeg/HTTPStream.h"

#include <map>
#include <utility>

#include "core/Reports.h"
#include "core/Strings.h"
#include "platform/HttpAuthentication.h"

namespace {

using Body = std::shared_ptr<HttpBodyStream>;

// Given to each request, so an HTTPS address that times out and is then tried over HTTP may take
// 20 s in all.
constexpr auto kRequestTimeout = 10s;

/// Whether no HTTP conversation came about, as opposed to one that went badly.
bool IsUnreachable(ErrorKind kind) {
    // A timeout belongs here too, so an HTTPS address that stays silent also gets its second try
    // over HTTP.
    return kind == ErrorKind::Refused || kind == ErrorKind::Unreachable || kind == ErrorKind::HostNotFound ||
           kind == ErrorKind::Tls || kind == ErrorKind::TimedOut;
}

/// One call of `GetHTTPStreamAsync` for one address.
class Opening {
public:
    Opening(QUrl uri, QString sUserName, QString sPassword, HTTPStreamOptions options)
        : _uri(std::move(uri)),
          _sUserName(std::move(sUserName)),
          _sPassword(std::move(sPassword)),
          _options(std::move(options)) {}

    // Takes the opening by value on purpose: the coroutine's frame then owns it until the task
    // ends. `OpenAsync`, `RequestAsync` and the request's log callback all work through `this`,
    // which would dangle if the caller's temporary were merely referred to.
    static Task<std::shared_ptr<HTTPStream>> RunAsync(Opening opening) {
        co_await opening.OpenAsync();
        PCLUtility::AddLog(opening._log.GetLog());
        co_return opening._result;
    }

private:
    Task<> OpenAsync() {
        if (_sUserName.isEmpty()) _log.AddLog("No credential.");
        // C++ allows no `co_await` inside a catch handler, so the handler just notes that a second
        // try is due, and the try follows after the block.
        bool bFallBack = false;
        try {
            // When this throws, `stream` stays null, but flags that `RequestAsync` has set on
            // `_result` remain for the caller.
            _result->stream = co_await RequestAsync();
        } catch (const PlainBasicRefused& ex) {
            // `bFallBack` stays false in this branch, so the opening ends with this answer.
            _result->bBasicRefused = true;
            _result->sError = XRUtils::GetString("the_password_was_not_sent_in_the_clear_");
            _log.AddLog(ex.Message());
            PCLUtility::AddLog(ex.Message());
        } catch (const std::exception& ex) {
            _result->sError = MessageOf(ex);
            LogFailure(ex);
            // Refused credentials arrive as `Denied` and a cancelled request as `Cancelled`.
            // Neither is an unreachable kind, so neither leads to a request over HTTP.
            bFallBack = IsSecure() && IsUnreachable(KindOf(ex));
        }
        if (!bFallBack) co_return;

        // Not null here: the function gives null just for a scheme other than https, and
        // `IsSecure` has already ruled that out.
        const auto backup = co_await HTTPStream::TryBacupHTTPStreamAsync(_uri, _sUserName, _sPassword, _options);
        if (backup->stream) {
            // Replaces the whole result, so the error text of the HTTPS attempt does not linger
            // beside a working stream.
            _result = backup;
            _log.AddLog("Obtained a backup HTTPStream successfully for " + _uri.toString());
        } else {
            // Unless one of the flags below is set, `_result` keeps the error of the HTTPS
            // attempt, and the error of the backup is dropped.
            _log.AddLog("Tried to get a backup HTTPStream but failed for " + _uri.toString());
            // What the user can mend, or must be told.
            if (backup->bBasicRefused || backup->bCredentialsRefused || backup->bCredentialsUnanswered)
                _result = backup;
        }
    }

    /// The body of a successful answer; anything else throws.
    Task<Body> RequestAsync() {
        HttpRequest request{.url = _uri,
                            .credentials = {.sUserName = _sUserName,
                                            .sPassword = _sPassword,
                                            .bSecureOrigin = _options.bDigestOnly,
                                            .log = [this](const QString& sEntry) { _log.AddLog(sEntry); }},
                            .timeout = kRequestTimeout,
                            .readTimeout = _options.readTimeout,
                            .cancel = _options.cancel};
        Body answer = co_await Http::OpenAsync(std::move(request));
        const HttpResponseHead& head = answer->Head();
        // Must come before the checks below, which may throw: the status would otherwise not reach
        // the log.
        LogStatus(head);
        // Tested before the refusal: should both flags be set, the result says unanswered and its
        // `bCredentialsRefused` stays false. Callers such as `StreamMjpeg` treat the two
        // differently.
        if (answer->bCredentialsUnanswered) {
            // The flags have to be set before the throw, since `LogFailure` reads them to tell
            // this `Denied` from one that calls for an error report.
            _result->bCredentialsHeldBack = _result->bCredentialsUnanswered = true;
            _log.AddLog("The credentials are held back: log-ins with them have had no answer.");
            throw Error(ErrorKind::Denied,
                        XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_"));
        } else if (answer->bCredentialsRefused) {
            _result->bCredentialsRefused = true;
            // Tells the caller whether another try makes sense: `StreamMjpeg` asks again after a
            // refusal only while this is false.
            _result->bCredentialsHeldBack = answer->bCredentialsHeldBack;
            _log.AddLog("The camera refused the credentials.");
            throw Error(ErrorKind::Denied, XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
        } else if (head.iStatus == 401) {
            // This branch throws nothing itself; a 401 that was not marked as a refusal is left to
            // `EnsureSuccess`.
            _log.AddLog("Authentication requested.");
        }
        head.EnsureSuccess();
        co_return answer;
    }

    // Writes about the status but decides nothing; `RequestAsync` does the throwing. Statuses
    // without a case of their own make an error report instead of an entry in this opening's log.
    void LogStatus(const HttpResponseHead& head) {
        const QString sAddress = _uri.toString();
        if (head.IsSuccess()) return _log.AddLog("Connection accepted.");
        switch (head.iStatus) {
            // Left out here because `RequestAsync` logs a 401 itself, once it knows what became of
            // the credentials.
            case 401: return;
            case 404: return _log.AddLog("NotFound for " + sAddress);
            case 503: return _log.AddLog("ServiceUnavailable for " + sAddress);
            case 500: return _log.AddLog("HTTP internal server error for " + sAddress);
            default:
                Utility::LogMessageJsonAsync("Unhandled HttpStatusCode in GetImage: " + StatusName(head.iStatus) + NL +
                                             sAddress);
        }
    }

    /// The name of a status as HTTP's registry spells it, as "NotFound"; the number for one without a name.
    static QString StatusName(int iStatus) {
        // Built once, on the first call. 401, 404, 500 and 503 are absent since `LogStatus`
        // handles them before it asks for a name. For example, 403 gives "Forbidden", while 418 is
        // not listed and gives "418".
        static const std::map<int, const char*> names{{300, "MultipleChoices"},
                                                      {301, "MovedPermanently"},
                                                      {302, "Found"},
                                                      {303, "SeeOther"},
                                                      {304, "NotModified"},
                                                      {307, "TemporaryRedirect"},
                                                      {308, "PermanentRedirect"},
                                                      {400, "BadRequest"},
                                                      {402, "PaymentRequired"},
                                                      {403, "Forbidden"},
                                                      {405, "MethodNotAllowed"},
                                                      {406, "NotAcceptable"},
                                                      {407, "ProxyAuthenticationRequired"},
                                                      {408, "RequestTimeout"},
                                                      {409, "Conflict"},
                                                      {410, "Gone"},
                                                      {411, "LengthRequired"},
                                                      {412, "PreconditionFailed"},
                                                      {413, "RequestEntityTooLarge"},
                                                      {414, "RequestUriTooLong"},
                                                      {415, "UnsupportedMediaType"},
                                                      {416, "RequestedRangeNotSatisfiable"},
                                                      {417, "ExpectationFailed"},
                                                      {426, "UpgradeRequired"},
                                                      {429, "TooManyRequests"},
                                                      {501, "NotImplemented"},
                                                      {502, "BadGateway"},
                                                      {504, "GatewayTimeout"},
                                                      {505, "HttpVersionNotSupported"}};
        const auto it = names.find(iStatus);
        return it != names.end() ? QString(it->second) : QString::number(iStatus);
    }

    // Chooses the wording for a failure and whether it also makes an error report. The order of
    // the tests matters, as some kinds match more than one of them.
    void LogFailure(const std::exception& ex) {
        const QString sMessage = MessageOf(ex);
        const ErrorKind kind = KindOf(ex);
        // Stands first because `IsUnreachable` is also true for a timeout, which would otherwise
        // be logged as an HttpRequestException.
        if (kind == ErrorKind::TimedOut) {
            _log.AddLog(sMessage);
        } else if (kind == ErrorKind::Cancelled) {
            _log.AddLog("OperationCanceledException: " + sMessage);
        } else if (dynamic_cast<const HttpStatusError*>(&ex) || IsUnreachable(kind) || kind == ErrorKind::InvalidData) {
            _log.AddLog("HttpRequestException: " + sMessage);
        } else if (kind == ErrorKind::Reset || kind == ErrorKind::IO) {
            _log.AddLog("IOException: " + sMessage);
        } else if (kind == ErrorKind::Denied && (_result->bCredentialsRefused || _result->bCredentialsUnanswered)) {
            // The refusal or the lack of an answer is an expected outcome that the flags already
            // carry, so no report is made. Without these flags a `Denied` falls to the next branch
            // and is reported.
            _log.AddLog(sMessage);
        } else if (kind == ErrorKind::Denied) {
            _log.AddLog("SecurityException: " + sMessage);
            Utility::LogMessageJsonExAsynch("SecurityException in getting a snapshot. ", ex);
        } else if (kind == ErrorKind::InvalidArgument || dynamic_cast<const std::bad_alloc*>(&ex)) {
            _log.AddLog(sMessage + "  sURL:" + _uri.toString());
        } else {
            // Added before the report is put together, so that the copy of the log in the report
            // contains this entry.
            _log.AddLog(sMessage + " sURL:" + _uri.toString());
            Utility::LogMessageJsonExAsynch("Exception in getting a GetHTTStreamAsync(). " + NL + _log.GetLog(), ex);
        }
    }

    // `QUrl` keeps the scheme in lower case, so an address typed with "HTTPS" matches as well.
    bool IsSecure() const { return _uri.scheme() == "https"; }

    QUrl _uri;
    QString _sUserName;
    QString _sPassword;
    HTTPStreamOptions _options;
    // Members are initialized in the order of their declaration: `_uri` must stay above this one,
    // whose title is built from it.
    SimpleLogger _log{"GetHTTPStreamAsync for " + _uri.toString()};
    // Exists from the start and is replaced only by a backup that has been dereferenced, so
    // callers get no null pointer.
    std::shared_ptr<HTTPStream> _result = std::make_shared<HTTPStream>();
};

}  // namespace

Task<std::shared_ptr<HTTPStream>> HTTPStream::GetHTTPStreamAsync(QUrl uri, QString sUserName, QString sPassword,
                                                                 HTTPStreamOptions options) {
    return Opening::RunAsync({std::move(uri), std::move(sUserName), std::move(sPassword), std::move(options)});
}

Task<std::shared_ptr<HTTPStream>> HTTPStream::TryBacupHTTPStreamAsync(QUrl uri, QString sUserName, QString sPassword,
                                                                      HTTPStreamOptions options) {
    if (uri.scheme() != "https") co_return std::shared_ptr<HTTPStream>();
    uri.setScheme("http");
    // A port of -1 means that none is given. An HTTPS address on port 8443 is thus opened on 80,
    // the default of HTTP, and not on 8443.
    uri.setPort(-1);
    PCLUtility::AddLog("Calling GetHTTPStreamAsync() again with an HTTP URL converted from the original HTTPS URL.");
    options.bDigestOnly = true;
    co_return co_await Opening::RunAsync({uri, sUserName, sPassword, options});
}

void HTTPStream::Dispose() {
    // Empties the member before closing, so a second call finds null and does nothing.
    if (stream) std::exchange(stream, nullptr)->Close();
}
