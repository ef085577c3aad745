#pragma once

#include "cameraview/ViewPart.h"

class SimpleLogger;

/// Takes a still picture of a view's camera, saves it in the media folder, puts it on the clipboard and announces it.
class SnapshotControl : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bIsTakingSnapshot READ bIsTakingSnapshot NOTIFY changed)

public:
    using ViewPart::ViewPart;

    /// While a picture is being fetched; saving goes on afterwards.
    bool bIsTakingSnapshot() const { return _iTaking > 0; }

    void TakeSnapshot() { Detach(TakeSnapshotAsync()); }
    Q_INVOKABLE void abbSnapshot_Click() { TakeSnapshot(); }

private:
    Task<> TakeSnapshotAsync();
    Task<> TakeByKindAsync(std::shared_ptr<NVTInfo> camera, SimpleLogger& sl);
    Task<> TakeONVIFAsync(std::shared_ptr<NVTInfo> camera, SimpleLogger& sl);
    Task<> SaveSnapshotBitmapImage(QString sCameraName, QByteArray abPicture);

    int _iTaking = 0;
};
