#pragma once

#include "ViewDriver.h"
#include "cameras/CameraList.h"
#include "cameras/snapshots/Snapshot.h"
#include "support/RtspServer.h"

/// A blue camera in the list. `record` is the listed one, which an edit changes in place, as `MoveElsewhere` does.
struct ListedCamera {
    ListedCamera() {
        const auto camera = CameraAt(server.Url());
        ListCameras({camera});
        record = Await(IPCameraUtility::GetDeviceDictionary())->Find(camera->gID);
    }

    /// Shows it from where it was listed, until its first picture.
    [[nodiscard]] bool ShowIn(ViewDriver& ui) const {
        record->sAddress = server.Url().toString();
        ui.Show(record);
        return ui.WaitForPicture("blue");
    }
    void MoveElsewhere() const { record->sAddress = "rtsp://127.0.0.1:9/elsewhere"; }
    bool HasThumbnail() const { return !Await(Snapshot::GetLastSnapshotFileAsync(record->sID())).isEmpty(); }

    RtspServer server{{{"color", "blue"}, {"width", 640}, {"height", 360}}};
    std::shared_ptr<NVTInfo> record;
};
