/*
 * Fills the page's fields from a stored layout or from defaults, and copies them back into the
 * layout on saving. Until then the edits stay in the fields, so leaving without saving changes
 * nothing.
 */
#include "pages/multiview/MultiViewOptions.h"

#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Strings.h"
#include "pages/common/layouts/LayoutFiles.h"

Task<> MultiViewOptions::OnNavigatedTo(NavigationEvent event) {
    const auto guid = event.Parameter<QUuid>();
    if (guid.isNull()) {
        Set(_mvc, std::make_shared<MultiViewConfiguration>());
        co_return;
    }
    const QString sFileName = guid.toString(QUuid::WithoutBraces);
    _mvc = co_await LayoutFiles::RetrieveMultiViewConfigurationAsync(sFileName);
    if (!_mvc) co_return Utility::ShowMessageAsync("Failed in retrieving configuration from file: " + sFileName);
    // The fields are filled before the one signal, so the page does not offer saving with the
    // default figures.
    _iRowCount = _mvc->iRowCount;
    _iColumnCount = _mvc->iColumnCount;
    _sName = _mvc->sName;
    emit changed();
}

void MultiViewOptions::abbSave_Click() {
    if (_mvc) RunCommand(SaveAsync(), "Exception from abbSave_Click():");
}

Task<> MultiViewOptions::SaveAsync() {
    const auto self = shared_from_this();
    _mvc->iColumnCount = _iColumnCount;
    _mvc->iRowCount = _iRowCount;
    _mvc->sName = _sName.isEmpty() ? XRUtils::GetString("my_multi_view_configuration") : _sName;
    co_await LayoutFiles::SaveMVCAsync(_mvc);
    // Not reached if saving throws, so the page stays open with the entries.
    GoBack();
}
