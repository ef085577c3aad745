#include "cameras/ptz/PTZMoves.h"

#include <QDeadlineTimer>
#include <QScopeGuard>

#include "cameras/device/Clients.h"
#include "cameras/ptz/PTZVectors.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "onvif/clients/PTZClient.h"
#include "platform/Async.h"

namespace IPSecurity {
namespace {

constexpr auto kStepDuration = 1000ms;
constexpr auto kShortestHold = 250ms;
constexpr auto kLongestHold = 60000ms;
constexpr auto kReleasePoll = 30ms;
/// How long Stop waits for the answer to its move. A head may well be turning while that answer is overdue.
constexpr auto kAnswerPatience = 3000ms;

/// What the log says about a continuous move.
struct MoveTexts {
    const char* sSending;
    const char* sSucceeded;
    const char* sFailed;
};

constexpr MoveTexts kPanTiltTexts{"Sending PT command...", "Sending continuous PT command succeeded",
                                  "Sending continuous PT command failed."};
constexpr MoveTexts kZoomTexts{"Sending zoom command...", "Continuous zoom succeeded.", "Continuous zoom failed."};
constexpr MoveTexts kHeldTexts{"Sending PTZ command...", "Sending continuous PTZ command succeeded",
                               "Sending continuous PTZ command failed."};

/// The PTZ head behind one media profile. It lives in the coroutine that awaits its moves.
class Head {
public:
    /// Nothing when the camera has no PTZ configuration or no PTZ service.
    static std::optional<Head> Of(const std::shared_ptr<NVTInfo>& ni, const QString& sProfileToken,
                                  const QDateTime& dtDevice) {
        const auto configuration =
            ni && ni->onvifDevice ? ni->onvifDevice->GetPTZConfiguration(sProfileToken) : std::nullopt;
        if (!configuration || ni->onvifDevice->sPTZServiceXAddr().isEmpty()) return std::nullopt;
        return Head(MakeClient<onvif::PTZClient>(ni, &ONVIFDevice::sPTZServiceXAddr, dtDevice), sProfileToken,
                    *configuration);
    }

    const QString& PanTiltTranslationSpace() const { return _configuration.DefaultRelativePanTiltTranslationSpace; }
    bool PansRelatively() const { return !HasContinuousMoves() && !PanTiltTranslationSpace().isNull(); }
    bool ZoomsRelatively() const {
        return !HasContinuousMoves() && !_configuration.DefaultRelativeZoomTranslationSpace.isNull();
    }

    Task<> TranslateAsync(onvif::PTZVector translation) const {
        co_await _client.RelativeMoveAsync(_sProfileToken, translation, _configuration.DefaultPTZSpeed);
    }

    Task<> StartAsync(onvif::PTZSpeed velocity, MoveTexts texts) const {
        PCLUtility::AddLog(texts.sSending);
        const bool bStarted =
            co_await _client.ContinuousMoveAsync({.ProfileToken = _sProfileToken, .Velocity = velocity, .Timeout = {}});
        PCLUtility::AddLog(bStarted ? texts.sSucceeded : texts.sFailed);
    }

    /// Lets `move` go on until `keepMoving` ends. The move has no time-out of its own, so Stop is always sent.
    Task<> StopAfterAsync(Task<> move, std::function<Task<>()> keepMoving) const {
        const PendingWork stopPending;
        const AsyncEvent answered;
        Detach(SetWhenDoneAsync(std::move(move), answered));
        co_await answered.WaitAsync(kAnswerPatience);
        co_await keepMoving();

        const bool bMoveOverdue = !answered.IsSet();
        co_await StopAsync();
        if (bMoveOverdue) {
            // That Stop may have overtaken the move.
            co_await answered.WaitAsync();
            co_await StopAsync();
        }
    }

    Task<> StepAsync(onvif::PTZSpeed velocity, MoveTexts texts) const {
        return StopAfterAsync(StartAsync(velocity, texts), []() -> Task<> { co_await Delay(kStepDuration); });
    }

private:
    Head(onvif::PTZClient client, QString sProfileToken, onvif::PTZConfiguration configuration)
        : _client(std::move(client)),
          _sProfileToken(std::move(sProfileToken)),
          _configuration(std::move(configuration)) {}

    bool HasContinuousMoves() const { return !_configuration.DefaultContinuousPanTiltVelocitySpace.isNull(); }
    Task<bool> StopAsync() const { return _client.StopAsync(_sProfileToken, true, true); }

    static Task<> SetWhenDoneAsync(Task<> task, AsyncEvent done) {
        const auto always = qScopeGuard([&] { done.Set(); });
        co_await task;
    }

    onvif::PTZClient _client;
    QString _sProfileToken;
    onvif::PTZConfiguration _configuration;
};

/// Polls on purpose: a control that is pressed again at once keeps the flag set, and its new move is not cut short.
Task<> WaitForReleaseAsync(std::shared_ptr<const AtomicBool> bPTZActive) {
    const auto log = [&](const QString& sEntry) {
        PCLUtility::AddLog(sEntry + (bPTZActive->bValue() ? "True" : "False"));
    };
    log("bPTZActive up entering watchdog: ");
    co_await Delay(kShortestHold);
    const QDeadlineTimer limit(Scaled(kLongestHold));
    while (bPTZActive->bValue() && !limit.hasExpired()) co_await Delay(kReleasePoll);
    log("bPTZActive up leaving watchdog: ");
    log("Sending stop command to stop either continuous or relative move.  bPTZActive: ");
}

}  // namespace

Task<> MovePanTilt(std::shared_ptr<NVTInfo> ni, QString sProfileToken, double dHorizontalChange, double dVerticalChange,
                   QDateTime dtONVIFDevicetime,
                   onvif::Nullable<onvif::PTZConfigurationOptions> ptzConfigurationOptions) {
    try {
        const auto head = Head::Of(ni, sProfileToken, dtONVIFDevicetime);
        if (!head) co_return;
        if (head->PansRelatively()) {
            co_await head->TranslateAsync(PTZVectors::PanTiltStepTranslation(dHorizontalChange, dVerticalChange,
                                                                             head->PanTiltTranslationSpace()));
        } else {
            co_await head->StepAsync(
                PTZVectors::PanTiltStepVelocity(dHorizontalChange, dVerticalChange, ptzConfigurationOptions),
                kPanTiltTexts);
        }
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in MovePanTilt():", ex);
    }
}

Task<> DoZoom(std::shared_ptr<NVTInfo> ni, QString sProfileToken, double dRatio, QDateTime dtONVIFDevicetime,
              onvif::Nullable<onvif::PTZConfigurationOptions> ptzConfigurationOptions) {
    try {
        const auto head = Head::Of(ni, sProfileToken, dtONVIFDevicetime);
        if (!head) co_return;
        if (head->ZoomsRelatively()) {
            co_await head->TranslateAsync(PTZVectors::ZoomStepTranslation(dRatio));
        } else {
            co_await head->StepAsync(PTZVectors::ZoomStepVelocity(dRatio, ptzConfigurationOptions), kZoomTexts);
        }
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in DoZoom():", ex);
    }
}

Task<> DoContinuousPTZ(std::shared_ptr<NVTInfo> ni, QString sProfileToken, double dHorizontalChange,
                       double dVerticalChange, double dZoomRatio, QDateTime dtONVIFDevicetime,
                       onvif::Nullable<onvif::PTZConfigurationOptions> ptzConfigurationOptions,
                       std::shared_ptr<const AtomicBool> bPTZActive) {
    if (sProfileToken.isEmpty() || !ni || !ni->onvifDevice) co_return;
    try {
        const auto head = Head::Of(ni, sProfileToken, dtONVIFDevicetime);
        if (!head) {
            PCLUtility::AddLog("Unable to obtain PTZ configuration");
            co_return;
        }
        auto move = head->PansRelatively()
                        ? head->TranslateAsync(PTZVectors::HeldTranslation(dHorizontalChange, dVerticalChange,
                                                                           dZoomRatio, head->PanTiltTranslationSpace()))
                        : head->StartAsync(PTZVectors::HeldVelocity(dHorizontalChange, dVerticalChange, dZoomRatio,
                                                                    ptzConfigurationOptions),
                                           kHeldTexts);
        co_await head->StopAfterAsync(std::move(move), [bPTZActive] { return WaitForReleaseAsync(bPTZActive); });
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in DoContinuousPTZ():", ex);
    }
}

Task<> ResetZoom(std::shared_ptr<NVTInfo> ni, QString sProfileToken, QDateTime dtONVIFDevicetime) {
    if (!ni || !ni->onvifDevice || ni->onvifDevice->sPTZServiceXAddr().isEmpty()) co_return;
    onvif::PTZVector wideEnd;
    wideEnd.Zoom.emplace().x = 0;
    const auto client = MakeClient<onvif::PTZClient>(ni, &ONVIFDevice::sPTZServiceXAddr, dtONVIFDevicetime);
    co_await client.AbsoluteMoveAsync(sProfileToken, wideEnd, std::nullopt);
}

}  // namespace IPSecurity
