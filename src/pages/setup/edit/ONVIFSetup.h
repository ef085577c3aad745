#pragma once

#include "cameras/ONVIFDevice.h"
#include "cameras/device/DeviceTime.h"
#include "core/Masking.h"
#include "pages/setup/edit/CameraForm.h"

/// Reads an ONVIF device for the add/edit page, and keeps what it told and the profile that the user chose.
class ONVIFSetup : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page")
    Q_PROPERTY(bool bDataRetrieved READ IsDataRetrieved NOTIFY changed)
    Q_PROPERTY(bool bIsONVIFNVT MEMBER bIsONVIFNVT NOTIFY changed)
    Q_PROPERTY(bool bSupportMedia2 MEMBER _bSupportMedia2 NOTIFY changed)
    /// Labels and values in turn.
    Q_PROPERTY(QStringList deviceInfo MEMBER _deviceInfo NOTIFY listsChanged)
    Q_PROPERTY(QStringList profiles MEMBER _profileTexts NOTIFY listsChanged)
    Q_PROPERTY(int iProfile MEMBER _iProfile NOTIFY changed)
    Q_PROPERTY(QString sWebURL MEMBER sWebURL NOTIFY changed)
    Q_PROPERTY(QString sONVIFSnapshotURL READ ShownSnapshotURL NOTIFY changed)

public:
    static constexpr auto kPortUnknown = "TBD. Please run the test";
    /// How long the device may take over each request that a test or the opening of a stored camera makes, which
    /// the user waits for. A set-up keeps the long time-out of its own.
    static constexpr std::chrono::seconds kAskingTimeout{10};
    /// How long a test or the opening of a stored camera asks the device in all, whatever the device does: its clock,
    /// log-ins and the waits for their turns included.
    static constexpr std::chrono::seconds kAskingLimit{30};

    /// "The device gave no answer within 30 s.": what a device met `kAskingLimit` with.
    static QString NoAnswerWithinLimit();

    explicit ONVIFSetup(std::shared_ptr<CameraForm> form) : _form(std::move(form)) {}

    Q_INVOKABLE void abbSetup_Click();
    Q_INVOKABLE void listPickerMediaProfile_SelectionChanged(int iProfile);

    /// Shows a stored camera's device, with its profiles read anew. The record itself stays as it is.
    Task<> RefreshAsync(NVTInfo camera);
    /// The profile that the next set-up chooses, when the device offers it.
    void PreferProfile(QString sToken) { _sPreferredProfile = std::move(sToken); }
    /// Ends the search for a snapshot.
    void Stop() { _choice.Cancel(); }

    /// Null until a set-up has succeeded.
    const std::shared_ptr<ONVIFDevice>& Device() const { return _onvifD; }
    /// Null when no profile is chosen.
    QString ProfileToken() const { return _profileTokens.value(_iProfile); }
    /// Makes the chosen profile the one that the device is watched with.
    void SetMediaProfiles() const;
    /// Asks the device once for each set-up.
    Task<QDateTime> GetDeviceDateTimeAsync();

    /// The device is a camera, not a door controller.
    bool bIsONVIFNVT = false;
    QString sONVIFPort = kPortUnknown;
    QString sSnapshotPort = "N/A";
    QString sWebURL;
    QString sONVIFSnapshotURL;

signals:
    void listsChanged();
    /// A camera has been read, so that its stream can be tested.
    void configured();
    /// Empty when a new set-up begins, which may be that of another camera.
    void snapshotRead(const QByteArray& abSnapshot);

private:
    bool IsDataRetrieved() const { return !_deviceInfo.isEmpty(); }
    QString ShownSnapshotURL() const { return PCLUtility::MaskSecrets(sONVIFSnapshotURL); }
    /// Without `bAskDevice` neither the stream nor the snapshot is tried.
    void ONVIFDeviceInfoRetrievalCallback(std::shared_ptr<ONVIFDevice> d, bool bAskDevice = true);
    void ConfigureNVT(const std::shared_ptr<ONVIFDevice>& d);
    /// These two list the profiles and give the token of the one to watch; null when there is none.
    QString OfferMedia2Profiles(ONVIFDevice& d);
    QString OfferMediaProfiles(const std::shared_ptr<ONVIFDevice>& d);
    void SuggestTalkAddress(const QString& sMake);
    Task<> ReadSnapshotAsync(CancelToken choice);

    const std::shared_ptr<CameraForm> _form;
    std::shared_ptr<ONVIFDevice> _onvifD;
    std::optional<ONVIFDeviceTime> _deviceTime;
    QStringList _deviceInfo;
    bool _bSupportMedia2 = false;
    QStringList _profileTexts;
    QStringList _profileTokens;
    int _iProfile = -1;
    QString _sPreferredProfile;
    CancelToken _choice;
};
