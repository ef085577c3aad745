#pragma once

#include <QStringList>

#include "pages/explore/editors/EditorPage.h"

/// `PageId::EditVideoEncoderConfiguration`: changes the resolution, quality and frame rate of a profile's encoder.
/// What the user does not touch is saved as the device reported it, even outside the range that it reported.
class EditVideoEncoderConfiguration : public EditorPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QStringList listResolutions READ listResolutions NOTIFY resolutionsChanged)
    Q_PROPERTY(int iResolutionSelected MEMBER _iResolutionSelected NOTIFY changed)
    Q_PROPERTY(double dQuality MEMBER _dQuality NOTIFY changed)
    Q_PROPERTY(double dMinQuality MEMBER _dMinQuality NOTIFY changed)
    Q_PROPERTY(double dMaxQuality MEMBER _dMaxQuality NOTIFY changed)
    Q_PROPERTY(int iFrameRate MEMBER _iFrameRate NOTIFY changed)
    Q_PROPERTY(int iMinFrameRate MEMBER _iMinFrameRate NOTIFY changed)
    Q_PROPERTY(int iMaxFrameRate MEMBER _iMaxFrameRate NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;

    Q_INVOKABLE void abbSave_Click();

    /// "1920x1080", in the device's order.
    QStringList listResolutions() const;

signals:
    void resolutionsChanged();

private:
    Task<> LoadAsync();
    void Offer(const onvif::VideoEncoderConfigurationOptions& options);
    template <typename Options>
    void OfferEncoding(const Options& options);
    Task<> SaveAsync();
    Task<> SendAsync();

    onvif::Nullable<onvif::VideoEncoderConfiguration> _vec;

    std::vector<onvif::VideoResolution> _resolutions;
    int _iResolutionSelected = -1;
    double _dQuality = 0;
    double _dMinQuality = 0;
    double _dMaxQuality = 0;
    int _iFrameRate = 15;
    int _iMinFrameRate = 1;
    int _iMaxFrameRate = 1;
};
