/*
 * Keeps the fetched demo cameras and shows their names for choosing.
 */
#pragma once

#include "cameras/list/DemoCameras.h"
#include "controls/Page.h"

/// The demo cameras that the maker's web server offers.
class DemoONVIF : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(bool bRetrievingData MEMBER _bRetrievingData NOTIFY changed)
    Q_PROPERTY(QStringList names MEMBER _names NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;

    Q_INVOKABLE void btDemo_Click(int iDemo);

private:
    // Runs parallel to _names: the index a click passes for a name picks the camera here, so both
    // must keep the same order.
    std::vector<IPCameraUtility::tblDeviceDemoV3> _demos;
    QStringList _names;
    bool _bRetrievingData = false;
};
