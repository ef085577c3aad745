#pragma once

#include "pages/common/layouts/MultiViewConfiguration.h"

class DeviceDictionary;

/// The layout of a wall that has none stored: the first cameras of the list, unless the settings name others.
std::shared_ptr<MultiViewConfiguration> CreateDefaultMVC(const DeviceDictionary& dictDevice);
