#pragma once

#include "controls/panels/UserControlMediaFileToastNotification.h"
#include "core/Retry.h"

/// Lets a retried operation show its last failure in a view's toast.
inline FailureToast FailureToastOf(std::shared_ptr<UserControlMediaFileToastNotification> toast) {
    return [toast = std::move(toast)](const QString& sTitle, const QString& sText, std::chrono::milliseconds duration) {
        toast->Show(sTitle, sText, {}, static_cast<int>(duration.count()));
    };
}
