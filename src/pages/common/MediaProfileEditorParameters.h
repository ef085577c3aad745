#pragma once

#include <memory>

#include "onvif/schema/Forward.h"
#include "onvif/schema/Nullable.h"

class NVTInfo;

/// The parameter of `PageId::MediaProfileEditor` and `PageId::EditVideoEncoderConfiguration`.
struct MediaProfileEditorParameters {
    std::shared_ptr<NVTInfo> ni;  ///< Must hold its ONVIF device state.
    onvif::Nullable<onvif::Profile> profile;
};
