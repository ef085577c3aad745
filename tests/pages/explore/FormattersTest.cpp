#include <gtest/gtest.h>

#include "pages/explore/texts/UtilityExplore.h"
