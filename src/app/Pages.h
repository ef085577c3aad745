#pragma once

#include "controls/Frame.h"

/// Every page of the app.
PageTable AllPages();
