#include "core/Dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "core/Log.h"
#include "core/Reports.h"
#include "core/Strings.h"

namespace {

std::atomic<DialogHost*> g_host = nullptr;

/// Whether a dialog of one kind is showing. Used on the UI thread only.
class Occupancy {
public:
    bool IsTaken() const { return _freed.has_value(); }

    /// False when it is still taken at the deadline.
    Task<bool> WaitUntilFreeAsync(QDeadlineTimer deadline) const {
        while (_freed && !deadline.hasExpired()) {
            co_await _freed->WaitAsync(std::chrono::milliseconds(deadline.remainingTime()));
        }
        co_return !_freed;
    }

    Task<int> ShowAsync(DialogHost::Kind kind, DialogRequest request, CancelToken hide) {
        _freed.emplace();
        const auto release = qScopeGuard([this] { std::exchange(_freed, {})->Set(); });
        auto* host = g_host.load();
        co_return host ? co_await host->ShowDialogAsync(kind, std::move(request), hide) : -1;
    }

private:
    std::optional<AsyncEvent> _freed;
};

Occupancy g_message;
Occupancy g_question;
AsyncLock g_messageOrder;

Task<> HideAfterAsync(std::chrono::milliseconds duration, CancelToken hide) {
    if (co_await Delay(duration, hide)) hide.Cancel();
}

Task<> ShowInTurnAsync(QString sMessage, std::chrono::milliseconds duration, bool bHasCloseButton) {
    const QDeadlineTimer deadline(Scaled(40s));
    auto turn = co_await g_messageOrder.LockAsync();
    if (!co_await g_message.WaitUntilFreeAsync(deadline)) {
        PCLUtility::AddLog("Showing dialog has timed out after 40 seconds.  Message needs to be shown: " + sMessage);
        co_return;
    }

    DialogRequest request{.sMessage = sMessage};
    if (bHasCloseButton) request.buttons << XRUtils::GetString("ok");
    const CancelToken hide;
    const auto stopTimer = qScopeGuard([&] { hide.Cancel(); });
    const auto shown = g_message.ShowAsync(DialogHost::Kind::Message, std::move(request), hide);
    turn.reset();
    Detach(HideAfterAsync(duration, hide));
    co_await shown;
}

}  // namespace

void Utility::SetDialogHost(DialogHost* host) {
    g_host = host;
}

bool Utility::HasDialogHost() {
    return g_host != nullptr;
}

void Utility::ShowMessageAsync(const QString& sMessage, float fDurationS, bool bHasCloseButton) {
    PCLUtility::AddLog(sMessage);
    if (sMessage.isEmpty() || !HasDialogHost()) return;

    // Messages quote addresses and device answers, and a wall is often on public display.
    const auto sShown = PCLUtility::MaskSecrets(sMessage);
    const auto duration = std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<float>(fDurationS));
    QMetaObject::invokeMethod(qApp, [=] { Detach(ShowInTurnAsync(sShown, duration, bHasCloseButton)); });
}

bool Utility::IsPopupOpen() {
    return g_message.IsTaken() || g_question.IsTaken();
}

Task<bool> Utility::ShowConfirmationDialogAsync(QString sTitle, QString sMessage, QString sTrue, QString sFalse) {
    if (!co_await g_message.WaitUntilFreeAsync(QDeadlineTimer(Scaled(30s)))) {
        LogMessageJsonAsync("Showing dialog has timed out after 30 seconds.  Message needs to be shown: " + sMessage);
        co_return false;
    }

    int iButton = -1;
    if (!g_question.IsTaken()) {
        DialogRequest request{sTitle, PCLUtility::MaskSecrets(sMessage), {sTrue, sFalse}};
        iButton = co_await g_question.ShowAsync(DialogHost::Kind::Question, std::move(request), {});
    }
    if (iButton < 0) PCLUtility::AddLog("await md.ShowAsync() returned null");
    co_return iButton == 0;
}

void Utility::ShowMessageFlyout(const QString& sMessage) {
    if (auto* host = g_host.load()) host->ShowFlyout(PCLUtility::MaskSecrets(sMessage));
}

Task<QString> Utility::PickAsync(PickerRequest request) {
    auto* host = g_host.load();
    co_return host ? co_await host->PickAsync(std::move(request)) : QString();
}
