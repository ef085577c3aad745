#pragma once

#include <QString>

/// An H.264 profile-level-id in words, as "Main Profile Level: 3.1". Throws when its digits are not hexadecimal.
QString DescribeH264Profile(const QString& sProfileLevelID);

/// An MPEG-4 Visual profile-level-id in words. Throws unless it is a number from 0 to 65535.
QString DescribeMPEG4Profile(const QString& sProfileLevelID);
