#include "cameras/setup/DeviceSetup.h"

#include "cameras/NVTUtility.h"
#include "cameras/setup/ConfigurationChoice.h"
#include "cameras/setup/MediaSetup.h"
#include "cameras/setup/OwnProfiles.h"
#include "cameras/setup/SetupContext.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "onvif/clients/DeviceClient.h"

namespace IPSecurity {
namespace {

void NameOwnProfiles() {
    const auto window = GetWindowSize();
    const auto sSize = QString("%1x%2").arg(window.width()).arg(window.height());
    sKestroveProfileTokenH264 = "IH" + sSize;
    sKestroveProfileTokenJPEG = "IJ" + sSize;
}

/// What the device service tells about a device.
class FirstContact {
public:
    explicit FirstContact(const SetupContext& setup)
        : _setup(setup),
          _d(*setup.d),
          _client(setup.Connect<onvif::DeviceClient>(NVTUtility::GetDeviceServiceUrl(_d.sAddress))) {}

    /// False when the set-up ends here: the device did not say what it is, or the caller has gone.
    Task<bool> RunAsync() {
        _setup.Show("Retrieving device information...");
        // The scopes would be asked with the same credentials, which would cost the device one more failed log-in,
        // and a device that stayed silent would most likely stay so.
        if (!co_await ReadInformationAsync() && !_bRefused && !_client.HasTimedOut() && !_setup.IsCallerGone())
            co_await ReadScopesAsync();
        if (_d.sModel.isEmpty() && _d.sMake.isEmpty() && _d.sFirmwareVersion.isEmpty()) {
            if (_bRefused) {
                _d.sError = CredentialsRefusedText();
                co_return false;
            }
            co_return Unanswered(_sUnanswered, _client.HasTimedOut());
        }

        if (_setup.IsCallerGone()) co_return false;
        _d.capabilities = co_await _setup.RetrieveAsync("Retrieving device capabilities", [this] {
            return _client.GetCapabilitiesAsync({onvif::CapabilityCategory::All});
        });

        if (_setup.IsCallerGone()) co_return false;
        const auto answer = co_await _setup.RetrieveAsync("Retrieving device services",
                                                          [this] { return _client.GetServicesAsync(true); });
        if (answer) _d.services = answer->Service;
        if (_d.services.empty()) _setup.Show("Null result.");
        // Some devices tell what they are to anyone, and refuse wrong credentials only here.
        if (*_setup.bRefused) {
            _d.sError = CredentialsRefusedText();
            co_return false;
        }
        co_return !_setup.IsCallerGone();
    }

    bool IsSlowDevice() const { return _bSlowDevice; }

    /// Ends the contact with a device that did not say what it is, with what its request met where it gave no ONVIF
    /// answer. False.
    bool Unanswered(const QString& sUnanswered, bool bTimedOut) {
        _d.sError = "Unable to get device information. " + NL + "Manufacturer: " + _d.sMake + NL +
                    "Model: " + _d.sModel + NL + "Firmware version: " + _d.sFirmwareVersion;
        if (!sUnanswered.isEmpty()) _d.sError += NL + sUnanswered;
        _d.sUnanswered = sUnanswered;
        if (bTimedOut) _d.sError += NL + kContactTimedOut;
        return false;
    }

private:
    Task<bool> ReadInformationAsync() {
        try {
            const auto information = co_await _client.GetDeviceInformationAsync();
            _bRefused = _client.IsRefused();
            _sUnanswered = _client.sUnanswered();
            if (!information) co_return false;
            _d.sMake = information->Manufacturer;
            _d.sModel = information->Model;
            _d.sFirmwareVersion = information->FirmwareVersion;
            _d.sHardwareId = information->HardwareId;
            _d.sSerialNumber = information->SerialNumber;
            if (_d.sModel.isEmpty() && !_d.sMake.isEmpty()) _d.sModel = _d.sMake;
            // Nameless cameras and these two makes take very long over the optional requests.
            _bSlowDevice = _d.sMake.isNull() || _d.sMake.contains("IPCAM") || _d.sMake.contains("NVSIP");
            co_return true;
        } catch (const std::exception& ex) {
            if (KindOf(ex) != ErrorKind::TimedOut)
                Utility::LogMessageJsonExAsynch("Exception by GetDeviceInformationAsync():", ex);
            co_return false;
        }
    }

    Task<> ReadScopesAsync() {
        constexpr QLatin1String kName("onvif://www.onvif.org/name/");
        constexpr QLatin1String kHardware("onvif://www.onvif.org/hardware/");
        auto answer = (co_await _client.GetScopesAsync()).value_or({});
        _bRefused = _bRefused || _client.IsRefused();
        for (auto& scope : answer.Scopes) {
            if (scope.ScopeItem.startsWith(kName)) {
                _d.sMake = scope.ScopeItem.remove(kName);
            } else if (scope.ScopeItem.startsWith(kHardware)) {
                _d.sModel = scope.ScopeItem.remove(kHardware);
            }
        }
    }

    const SetupContext& _setup;
    ONVIFDevice& _d;
    onvif::DeviceClient _client;
    bool _bSlowDevice = false;
    bool _bRefused = false;  ///< the device refused the credentials of the requests for what it is
    QString _sUnanswered;    ///< what the request for the device's information met instead of an answer
};

void NoteLateFailure(ONVIFDevice& d, const std::exception& ex) {
    PCLUtility::AddLog("Finishing device information retrieval after the above exception. ");
    if (KindOf(ex) != ErrorKind::InvalidData) {
        Utility::LogMessageJsonExAsynch("Exception in setting up a device after GetServicesResponse:", ex);
    }
    d.sError = kMediaSetupFailed;
}

}  // namespace

QString CredentialsRefusedText() {
    return XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
}

bool IsCredentialsRefusal(const ONVIFDevice& d) {
    return d.sError == CredentialsRefusedText();
}

Task<> RetrieveIPSecurityDeviceInfoAsync(QString sAddress, QString sUserName, QString sPassword,
                                         ONVIFDeviceInfoCallback callbackONVIFDeviceInfoCallback,
                                         CancelToken bCallerDisposed, StatusSetter StatusPropertySetter,
                                         std::any oState, bool bSlowONVIFRequests) {
    NameOwnProfiles();
    const auto d = std::make_shared<ONVIFDevice>();
    d->sAddress = sAddress;
    PCLUtility::AddLog("Retrieving NVT parameters:");

    SetupContext setup{
        d, sUserName, sPassword, DeviceClock(QDateTime::currentDateTimeUtc()), StatusPropertySetter, bCallerDisposed};
    bool bServicesKnown = false;
    try {
        if (setup.IsCallerGone()) co_return;
        // An imported list is not checked as the add page checks what is typed.
        if (const QString sError = NVTUtility::DeviceServiceAddressError(sAddress); !sError.isNull()) {
            d->sError = kBadAddress + sError;
            co_return setup.Finish(callbackONVIFDeviceInfoCallback, oState);
        }
        setup.Show("Base address:" + sAddress);
        setup.Show("Retrieving device time...");
        const ClockReading clock = co_await ReadDeviceClockAsync(sAddress, setup.timeout);
        setup.clock = DeviceClock(clock.dtDevice);
        if (setup.IsCallerGone()) co_return;

        FirstContact contact(setup);
        // A device that took the connection and said nothing would leave every further request as long without an
        // answer.
        if (clock.bSilent) {
            contact.Unanswered(clock.sUnanswered, true);
            co_return setup.Finish(callbackONVIFDeviceInfoCallback, oState);
        }
        bServicesKnown = co_await contact.RunAsync();
        if (bServicesKnown) setup.Show("Checking access control support ...");
        if (bServicesKnown && !d->bSupportAccessControl()) {
            setup.Show("Checking media service port ...");
            co_await SetUpNVT(d, sUserName, sPassword, setup.clock.Now(), bSlowONVIFRequests || contact.IsSlowDevice(),
                              callbackONVIFDeviceInfoCallback, StatusPropertySetter, bCallerDisposed, oState);
            co_return;
        }
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
        if (bServicesKnown) {
            NoteLateFailure(*d, ex);
        } else {
            d->sError = "RetrieveIPSecurityDeviceInfoAsync() failed.  Error: " + MessageOf(ex);
        }
    }
    setup.Finish(callbackONVIFDeviceInfoCallback, oState);
}

}  // namespace IPSecurity
