#pragma once

#include <chrono>
#include <vector>

#include <QStringList>

#include "support/Peer.h"

/// A request as the simulated device received it.
struct DeviceRequest {
    QString sService;    ///< "device", "media", "media2", "ptz", "imaging", "accesscontrol"...; "http" for a snapshot.
    QString sOperation;  ///< "GetProfiles"; "Snapshot" for any HTTP GET.
    QString sPath;
    QString sEnvelope;
    QString sAction;      ///< The WS-Addressing header.
    QString sSOAPAction;  ///< The HTTP header.
    /// The leaves of the operation's element in document order: {"Velocity/PanTilt/@x", "0.5"}.
    std::vector<std::pair<QString, QString>> arguments;
    bool bHasCredentials = false;
    /// Without the credentials that the device wants: refused, though it refuses no credentials.
    bool bAnonymous = false;
    QString sDenial;  ///< Why the credentials or the time stamp were refused; empty when accepted.
    /// How a request that the account has no right to was refused: "fault" or "http"; empty when it had the right.
    QString sUnauthorized;
    QString sViolation;  ///< What the schemas object to; checked only when ONVIF_SCHEMA_DIR is set.
    std::chrono::duration<double> arrival{};

    /// The first leaf at that path; a null text when there is none.
    QString Argument(const QString& sLeafPath) const;
};

/// A stateful ONVIF camera or door controller (tests/rig/onvif_device).
///
/// A camera has the profiles "main" (H.264 1920x1080), "sub" (H.264 640x360) and "jpeg" (1280x720) with sound and a
/// PTZ head, presets "1" and "2", imaging, two recordings and snapshots. A door controller has "Door1" to "Door3",
/// all locked, and the access points "Reader1" and "Reader2". Operations it does not know are recorded, validated
/// and answered with a fault.
class SimulatedDevice {
public:
    static inline const QString kUser = "admin";
    static inline const QString kPassword = "s3cret-Pa55";

    /// Which requests a rule applies to.
    struct Match {
        /// "GetProfiles", "media2.GetProfiles", "Snapshot" or "*".
        QString sOperation;
        /// Only so many of them; negative for all.
        int iTimes = -1;
        /// Only those with an argument of this value, such as a token.
        QString sArgument = {};
        /// Those without the credentials that the device wants, rather than those with them, which are otherwise
        /// refused as they come.
        bool bAnonymous = false;
        /// Both those with and those without the credentials: a service that has stopped answering anyone.
        bool bAnonymousToo = false;
        /// Only those that carry credentials: not the clock, which is asked without them.
        bool bWithCredentials = false;
    };

    /// The options are those of tests/rig/onvif_device/options.py, such as {{"variant", "media2-only"},
    /// {"audio", false}, {"clock_offset", 3600}, {"reported_address", "10.9.8.7:80"}, {"stream_uri", "rtsp://..."},
    /// {"rights", "user"}, {"rights_refusal", "http"}}.
    explicit SimulatedDevice(nlohmann::json options = nlohmann::json::object());

    int Port() const { return _peer.Port(); }
    /// "127.0.0.1:port", as a user enters it.
    QString Address() const;
    /// The real address of a service, by its name in `DeviceRequest::sService`.
    QString ServiceAddress(const QString& sService) const;

    /// All requests so far in order of arrival, or those of one operation (named as in `Match`), but for those
    /// without the credentials that the device wants. Those are what a client sends to learn whether the device
    /// answers an operation to anyone, and are left out of `Count` and `Operations` too.
    std::vector<DeviceRequest> Requests(const QString& sOperation = "*");
    /// Those requests without the credentials that the device wants.
    std::vector<DeviceRequest> AnonymousRequests(const QString& sOperation = "*");
    /// How many requests of an operation (named as in `Match`) have come so far, and how they were refused.
    struct Tally {
        int iRequests = 0;
        int iRefused = 0;       ///< their credentials: a wrong password
        int iUnauthorized = 0;  ///< a right that the account lacks
    };
    Tally Count(const QString& sOperation = "*");
    /// The `sOperation` of every request so far.
    QStringList Operations();
    /// Every denial and schema violation so far, as "operation: text".
    QStringList Complaints();
    /// Runs the event loop until `iCount` such requests have arrived.
    [[nodiscard]] bool WaitForRequest(const QString& sOperation, std::size_t iCount = 1);
    void ClearRequests();

    // Of the rules that apply to a request, the oldest counts.

    /// Answers with a SOAP fault.
    void Refuse(const Match& match);
    /// Holds the answer back until `Behave`.
    void Stall(const Match& match);
    void Delay(const Match& match, std::chrono::milliseconds duration);
    /// Closes the connection without an answer.
    void HangUp(const Match& match);
    /// Sends an empty response element and does nothing.
    void Ignore(const Match& match);
    /// Sends `sBody` as it is.
    void Answer(const Match& match, const QString& sBody, int iStatus = 200);
    /// Sends an answer of tests/rig/onvif_device/hostile.py: "prefixes", "namespaces", "text" or "nesting".
    void AnswerHostile(const Match& match, const QString& sKind);
    /// Drops all rules, and answers the requests that they hold.
    void Behave();

    /// The state at a path such as "doors/Door1/state/DoorMode", "ptz/moving" or "profiles/main/VideoEncoder".
    /// tests/rig/onvif_device/services shows what there is.
    nlohmann::json State(const std::string& sPath);
    /// Replaces the state at a path; null removes it.
    void SetState(const std::string& sPath, const nlohmann::ordered_json& value);
    /// Changes the account's password, as its owner may while a client is logged in.
    void SetPassword(const QString& sPassword);

private:
    std::vector<DeviceRequest> Select(const QString& sOperation, bool bAnonymous);
    void AddRule(const Match& match, const char* sAction, nlohmann::json rule = nlohmann::json::object());

    Peer _peer;
};
