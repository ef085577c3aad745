#pragma once

#include <QString>

namespace PCLUtility {

/// The system's family and version, as in "Linux.debian 6.1.0.0".
QString GetSystemAppInfo();

}  // namespace PCLUtility

/// What the user interface does not offer. Both throw `ErrorKind::Unsupported`.
namespace Utility {

[[noreturn]] bool IsXbox();
[[noreturn]] void SetPageTransitionAnimation();

}  // namespace Utility
