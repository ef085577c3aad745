#pragma once

// How a set-up talks to the page that started it. Everything happens on the UI thread.
//
// The page cancels its token `bCallerDisposed` when it goes away. An operation that takes the token calls none of the
// page's functions after that, so they may refer to the page without keeping it alive.

#include <any>
#include <exception>
#include <functional>
#include <memory>

#include <QString>

#include "platform/Async.h"

class ONVIFDevice;

namespace IPSecurity {

/// The caller's status line; may be empty.
using StatusSetter = std::function<void(const QString& sStatus)>;

/// Receives the device model at the end of a set-up. Its `sError` is empty exactly when the device can be used.
using ONVIFDeviceInfoCallback = std::function<void(std::shared_ptr<ONVIFDevice> d, const std::any& oState)>;

/// Shows the status and then logs it. Without a setter it does neither.
void ShowStatusAndLog(const StatusSetter& StatusPropertySetter, const QString& sStatusNew);

/// Shows "Error: " with the failure's message, and logs the failure. Does nothing without a failure.
void ShowAndLogONVIFMessageError(const StatusSetter& StatusPropertySetter, const std::exception* ex);

/// The same setter, silent once the caller has gone.
StatusSetter UntilDisposed(StatusSetter StatusPropertySetter, CancelToken bCallerDisposed);

}  // namespace IPSecurity
