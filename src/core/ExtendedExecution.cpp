#include "core/ExtendedExecution.h"

#include "platform/Async.h"

namespace {

std::optional<QString> g_session;
int g_iTaskCount = 0;

void OnTaskCompleted() {
    if (g_iTaskCount > 0) --g_iTaskCount;
    if (g_iTaskCount == 0) g_session.reset();
}

}  // namespace

void ExtendedExecutionHelper::RequestSession(const QString& sDescription) {
    ClearSession();
    g_session = sDescription;
}

void ExtendedExecutionHelper::ClearSession() {
    g_session.reset();
    g_iTaskCount = 0;
}

bool ExtendedExecutionHelper::IsRunning() {
    return g_session.has_value();
}

ExtendedExecutionHelper::Deferral ExtendedExecutionHelper::GetExecutionDeferral() {
    if (!g_session) throw Error(ErrorKind::Other, "No extended execution session is active");
    ++g_iTaskCount;
    return {&g_session, [work = PendingWork()](void*) { OnTaskCompleted(); }};
}
