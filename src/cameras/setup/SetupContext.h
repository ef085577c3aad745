#pragma once

#include "cameras/ONVIFDevice.h"
#include "cameras/device/DeviceTime.h"
#include "cameras/setup/SetupStatus.h"
#include "onvif/soap/ONVIFClient.h"

namespace IPSecurity {

/// The `sError` of a set-up that failed unexpectedly after the device's services were known.
inline const QString kMediaSetupFailed = QStringLiteral("Error happened after media service retrieval started.");

/// What all steps of a set-up work with. It lives in the coroutine that awaits those steps.
struct SetupContext {
    std::shared_ptr<ONVIFDevice> d;
    QString sUserName;
    QString sPassword;
    DeviceClock clock;
    StatusSetter StatusPropertySetter;
    CancelToken bCallerDisposed = {};
    /// Whether the device has refused the credentials of a request of the set-up.
    std::shared_ptr<bool> bRefused = std::make_shared<bool>(false);
    /// How long the device may take over each request.
    std::chrono::milliseconds timeout = onvif::ONVIFClient::kTimeout;

    template <typename Client>
    Client Connect(const QString& sServiceAddress) const {
        Client client(sServiceAddress, sUserName, sPassword, clock.Now());
        client.NoteRefusalsIn(bRefused);
        client.SetTimeout(timeout);
        client.SetCancel(bCallerDisposed);
        return client;
    }

    void Show(const QString& sStatus) const {
        ShowStatusAndLog(UntilDisposed(StatusPropertySetter, bCallerDisposed), sStatus);
    }

    bool IsCallerGone() const { return bCallerDisposed.IsCancelled(); }

    /// Hands the device model over, unless the caller has gone: it could be half filled then.
    void Finish(const ONVIFDeviceInfoCallback& callback, const std::any& oState) const {
        if (!IsCallerGone()) Guarded([&] { callback(d, oState); });
    }

    /// Awaits a step that the set-up can do without. A failure is shown after `sFailed` and counts as no answer.
    template <typename T>
    Task<T> TryAsync(Task<T> step, QString sFailed) const {
        try {
            co_return co_await step;
        } catch (const std::exception& ex) {
            Show(sFailed + MessageOf(ex));
            co_return T{};
        }
    }

    /// Shows "`sStep`..." and awaits the answer to `request`, which is sent after that.
    template <typename Request, typename Result = std::invoke_result_t<Request>>
    Result RetrieveAsync(const QString& sStep, Request request) const {
        Show(sStep + "...");
        return TryAsync(request(), MayBeOK(sStep));
    }

    static QString MayBeOK(const QString& sStep) { return sStep + " failed. This may be OK.  Error:"; }
};

}  // namespace IPSecurity
