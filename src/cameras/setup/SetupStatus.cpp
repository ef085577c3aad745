#include "cameras/setup/SetupStatus.h"

#include "core/Log.h"

namespace IPSecurity {

void ShowStatusAndLog(const StatusSetter& StatusPropertySetter, const QString& sStatusNew) {
    if (!StatusPropertySetter) return;
    StatusPropertySetter(sStatusNew);
    PCLUtility::AddLog(sStatusNew);
}

void ShowAndLogONVIFMessageError(const StatusSetter& StatusPropertySetter, const std::exception* ex) {
    if (!ex) return;
    if (StatusPropertySetter) StatusPropertySetter("Error: " + MessageOf(*ex));
    PCLUtility::AddLog("Exception: " + MessageOf(*ex) + " Stack trace:" + PCLUtility::RetrieveStackTrace(*ex));
}

StatusSetter UntilDisposed(StatusSetter StatusPropertySetter, CancelToken bCallerDisposed) {
    if (!StatusPropertySetter) return {};
    return [setter = std::move(StatusPropertySetter), bCallerDisposed](const QString& sStatus) {
        if (!bCallerDisposed.IsCancelled()) setter(sStatus);
    };
}

}  // namespace IPSecurity
