/*
 * Reads the stored layouts into a list and acts on the entry whose index the page passes. Choosing
 * an entry stores its file name as the last layout and goes back, so the wall opens it on its next
 * arrival. Deleting reads the list anew. The decoder choice is read on arrival and written on
 * leaving.
 */
#include "pages/multiview/MultiViewConfigManagement.h"

#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "pages/common/layouts/LayoutFiles.h"

Task<> MultiViewConfigManagement::OnNavigatedTo(NavigationEvent) {
    // Read before anything is awaited, or leaving early would store a choice that nobody made.
    Set(_bDecoderOpenSourc, Utility::GetOrSetDefaultSettingValue(Settings::sDecoderTypeKey) == DecoderType::OpenSource);
    co_await PopulateConfigurationList();
    const QString sLast = Utility::GetOrSetDefaultSettingValue(Settings::sLastMultiViewConfigurationKey);
    // The setting holds a file name while the page shows display texts, so the entry is found by
    // the one and marked by the other.
    for (const auto& mvc : std::as_const(_listConfigurations)) {
        if (mvc->FileName() == sLast) Set(_sCurrent, mvc->ToString());
    }
}

void MultiViewConfigManagement::OnNavigatedFrom() {
    // Written on leaving even if nothing was touched. A stored value of Default therefore becomes
    // Windows after a visit here.
    Utility::SetSettingValue(Settings::sDecoderTypeKey,
                             _bDecoderOpenSourc ? DecoderType::OpenSource : DecoderType::Windows);
}

Task<> MultiViewConfigManagement::PopulateConfigurationList() {
    // Collected apart from the shown list, so that indexes from the page keep their meaning while
    // files are being read.
    decltype(_listConfigurations) found;
    try {
        // Listing the files runs on a worker, so a slow disk does not hold up the page.
        const QStringList names = co_await RunOnWorker(&LayoutFiles::ListFileNames);
        for (const QString& sName : names) {
            // A file that yields no layout is left out, and the others still appear.
            if (const auto mvc = co_await LayoutFiles::RetrieveMultiViewConfigurationAsync(sName)) found << mvc;
        }
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync(
            "Failed to retrieve the list of multi-view configurations. Please report this error: " + MessageOf(ex));
        Utility::LogExceptionExclusive(
            ex, "Exception by PopulateConfigurationList():", {ErrorKind::NotFound, ErrorKind::Denied});
    }
    // Also reached after a failure; the list then holds what was read until then.
    _listConfigurations = found;
    emit listChanged();
}

QStringList MultiViewConfigManagement::DisplayTexts() const {
    QStringList texts;
    for (const auto& mvc : _listConfigurations) texts << mvc->ToString();
    return texts;
}

void MultiViewConfigManagement::listViewConfigurations_SelectionChanged(int iIndex) {
    // An index outside the list, such as -1 for no selection, gives a null pointer here instead of
    // failing.
    const auto mvcSelected = _listConfigurations.value(iIndex);
    if (!mvcSelected) return;
    Utility::SetSettingValue(Settings::sLastMultiViewConfigurationKey, mvcSelected->FileName());
    GoBack();
}

void MultiViewConfigManagement::abbEdit_Click(int iIndex) {
    // The identifier is passed, not the object, so the options page reads its own copy from the
    // file and unsaved edits do not show up here.
    if (const auto mvc = _listConfigurations.value(iIndex)) Navigate(PageId::MultiViewOptions, mvc->guid);
}

void MultiViewConfigManagement::abbDelete_Click(int iIndex) {
    // The name is handed over by value, as the entry may leave the list while the task runs.
    if (const auto mvc = _listConfigurations.value(iIndex)) Detach(DeleteAsync(mvc->FileName()));
}

Task<> MultiViewConfigManagement::DeleteAsync(QString sFileName) {
    const auto self = shared_from_this();
    try {
        co_await LayoutFiles::DeleteAsync(sFileName);
        // Reached just when the deletion succeeded; after a failure the list stays as it was.
        co_await PopulateConfigurationList();
    } catch (const std::exception& ex) {
        const QString sText = KindOf(ex) == ErrorKind::NotFound
                                  ? "Failed to find the configuration file.  Please report this error:"
                                  : "Failed to delete the configuration. Please report this error:";
        Utility::ShowMessageAsync(sText + MessageOf(ex));
        Utility::LogExceptionExclusive(ex, "Exception by abbDelete_Click():", {ErrorKind::NotFound});
    }
}
