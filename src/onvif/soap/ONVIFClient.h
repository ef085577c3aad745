#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>

#include "onvif/soap/Operation.h"
#include "platform/Async.h"
#include "platform/Task.h"

namespace onvif {

/// The SOAP exchange behind the service clients.
///
/// No call throws. A failed one gives an absent record, a null text, false, the first enumerator or an invalid date.
/// A call needs neither its client nor its arguments to stay alive. Use a client on one thread only.
class ONVIFClient {
public:
    /// How long a device may take over a call.
    static constexpr std::chrono::seconds kTimeout{100};
    static constexpr qint64 kMaxAnswerBytes = qint64{16} * 1024 * 1024;

    /// The address of the device service of the client's device, where a NotAuthorized is settled. Without it the
    /// standard path on this service's host and port is guessed.
    void SetDeviceServiceAddress(const QString& sDeviceServiceAddress);
    /// The address of the device's Media service, whose profiles settle a NotAuthorized where nothing else has proved
    /// the credentials yet.
    void SetMediaServiceAddress(const QString& sMediaServiceAddress);
    /// Sets `*bRefused` whenever the device refuses the credentials of a call, as `IsRefused` tells of one call.
    void NoteRefusalsIn(std::shared_ptr<bool> bRefused);

    /// How long the device may take over each call of this client, instead of `kTimeout`: where a user waits for the
    /// outcome and is better told that the device did not answer. A call with credentials still waits for as long as
    /// a log-in takes.
    void SetTimeout(std::chrono::milliseconds timeout);
    /// Once `cancel` comes, a call that still waits for its turn to carry the credentials is not sent: nobody waits
    /// for its answer, and it would only hold up the log-ins of those who do. One that has gone is heard out.
    void SetCancel(CancelToken cancel);

    /// The first error text of the latest call. Empty also when the device could not be reached or sent nothing.
    QString sONVIFCallError() const;
    /// What the latest call met instead of an ONVIF answer, in words for the user: the connection refused, an HTTP
    /// status whose body is no SOAP ("The device answered 404 Not Found."), no answer within the time given. Empty
    /// when the device answered, with a fault too, or nothing was sent.
    QString sUnanswered() const;
    /// Whether the latest call failed because the device stayed silent for the time it was given.
    bool HasTimedOut() const;
    /// Whether the latest call met no ONVIF service at its address, as the next call there would: the connection
    /// was refused, or an HTTP status came whose body is no SOAP, such as a 404 or a page of the device's web server.
    bool IsNoONVIFThere() const;
    /// Whether the device refused the credentials of the latest call (a NotAuthorized fault, a WS-Security
    /// refusal or a bare HTTP 401), or they were not sent because it has refused them too often. A refusal is settled
    /// by asking the device, with the same credentials, a request whose answer proves them: GetDeviceInformation
    /// where the device refuses that without credentials, else one that has proved them in this run. Answered, the
    /// account lacks the right to the operation, which is then not asked again with them in this run, and nothing is
    /// refused. Where nothing proves them, the refusal stands. Where the question gets no verdict, or the device did
    /// not say in the call's time whether it refuses the question to anyone, the refusal stands too unless the device
    /// has taken these credentials at the question's service: then the account most likely lacks the right, and the
    /// refusal is not told as one and counts as a log-in without an answer.
    bool IsRefused() const;

protected:
    /// `dtONVIFDeviceTime` is what the device's clock shows now. Requests are stamped by that clock, since a device
    /// refuses a stamp that is far from its own time.
    ONVIFClient(QLatin1String sNameSpace, const QString& sServiceAddress, const QString& sUserName,
                const QString& sPassword, const QDateTime& dtONVIFDeviceTime);

    template <typename T>
    Task<T> CallSOAPServiceONVIFResponseAsync(Operation operation, std::initializer_list<SoapParam> spList) const {
        return ResultAsync<T>(Prepare(operation, spList));
    }

private:
    struct State;
    struct Call {
        std::shared_ptr<State> client;
        Operation operation;
        QByteArray request;  ///< Empty when there is nothing to send.
        QString sBody;       ///< The operation's element, to send again.
    };

    Call Prepare(Operation operation, std::initializer_list<SoapParam> spList) const;
    /// False when `result`, which may be half filled, is not to be used.
    static Task<bool> ExchangeAsync(Call call, MutableRef result);

    template <typename T>
    static Task<T> ResultAsync(Call call) {
        T result{};
        if (!co_await ExchangeAsync(std::move(call), MutableRef::To(result))) result = T{};
        co_return result;
    }

    std::shared_ptr<State> _state;
};

}  // namespace onvif
