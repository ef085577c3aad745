/*
 * Fetches the list of demo cameras on arrival and opens the edit page with the one chosen. Without
 * a server address, or when the fetch or parsing fails, it returns to the previous page.
 */
#include "pages/setup/hub/DemoONVIF.h"

#include "core/Dialogs.h"
#include "core/Json.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "pages/common/AddEditParameters.h"

Task<> DemoONVIF::OnNavigatedTo(NavigationEvent) {
    if (Utility::GetServerURL().isEmpty()) {
        Utility::ShowAddressNotSet(Settings::ServerAddress);
        co_return GoBack();
    }

    Set(_bRetrievingData, true);
    // Declared outside the try so that the handler can tell a failed fetch, which leaves it empty,
    // from an answer that could not be read.
    std::optional<QByteArray> response;
    try {
        response = co_await IPCameraUtility::FetchDemoDeviceListAsync("list");
        const auto list = ParseJson(*response);
        if (!list.is_array()) throw Error(ErrorKind::InvalidData, "The answer is not a list.");
        _demos = list.get<decltype(_demos)>();
        for (const auto& demo : _demos) _names << demo.Name;
    } catch (const std::exception& ex) {
        if (response) {
            // A list holds passwords, also when it is damaged.
            const bool bJson = response->contains('{');
            // An answer with a brace is logged by size alone; one without, such as a plain error
            // text, is logged whole.
            const auto sResponse = bJson ? QString("(%1 bytes of JSON)").arg(response->size()) : QString(*response);
            Utility::LogMessageJsonExAsynch(
                "Retrieving demo information failed with error.  Response: " + NL + sResponse, ex);
        } else {
            PCLUtility::AddLogEx(ex);
        }
        if (IsCurrent()) Utility::ShowMessageAsync("Retrieving demo information failed with error: " + MessageOf(ex));
        GoBack();
    }
    Set(_bRetrievingData, false);
}

void DemoONVIF::btDemo_Click(int iDemo) {
    if (iDemo < 0 || iDemo >= std::ssize(_demos)) return;
    Navigate(PageId::AddEditDevice, AddEditParameters{.mode = AddEditParameters::Mode::Demo, .ddDemo = _demos[iDemo]});
}
