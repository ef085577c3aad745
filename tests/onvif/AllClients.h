#pragma once

#include "onvif/clients/DeviceClient.h"
#include "onvif/clients/DoorControlPortClient.h"
#include "onvif/clients/ImagingPortClient.h"
#include "onvif/clients/Media2Client.h"
#include "onvif/clients/MediaClient.h"
#include "onvif/clients/PACSPortClient.h"
#include "onvif/clients/PTZClient.h"
#include "onvif/clients/RecordingPortClient.h"
#include "onvif/clients/SearchPortClient.h"
