#include "cameraview/commands/CustomCommands.h"

#include <QFileInfo>

#include "cameras/CameraList.h"
#include "cameras/RecordJson.h"
#include "cameraview/WebAuthority.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/UserReports.h"
#include "platform/Http.h"

namespace {

/// Laying out a text of megabytes, such as a picture fetched by mistake, would freeze the window.
constexpr qsizetype kMostShownCharacters = 20'000;

bool IsOnCamera(const QUrl& url, const NVTInfo& camera) {
    const QString sHost = QUrl(camera.sAddress.contains("://") ? camera.sAddress : "http://" + camera.sAddress).host();
    return !sHost.isEmpty() && url.host() == sHost;
}

}  // namespace

std::vector<CustomCommand> CustomCommands::ParseCommands(const QString& sText) {
    const Json json = ParseJson(sText);
    try {
        if (json.is_array() && std::ranges::all_of(json, &Json::is_object)) {
            return json.get<std::vector<CustomCommand>>();
        }
    } catch (const Json::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    throw Error(ErrorKind::InvalidData, "The file is not a list of commands.");
}

bool CustomCommands::ValidateHTTPURL(const QString& sURL) {
    return Http::IsWebAddress(QUrl(sURL.trimmed()));
}

Task<> CustomCommands::RunCustomCommandAsync(QString sCommand) {
    const auto self = shared_from_this();
    const auto camera = _state->ni();
    HttpRequest request{.url = QUrl(sCommand.trimmed()), .timeout = Scaled(100s)};
    // Camera commands often carry the password in their query.
    PCLUtility::AddLog("Sending custom command:" + NL + request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    SetResponse("Waiting for response...");
    if (camera && IsOnCamera(request.url, *camera)) request.credentials = {camera->sUserName, camera->sPassword};

    QString sResponse;
    try {
        const HttpResponse response = co_await Http::SendAsync(request);
        response.EnsureSuccess();
        sResponse = response.Text();
    } catch (const std::exception& ex) {
        sResponse = "Command execution error:" + MessageOf(ex);
        PCLUtility::AddLog("Sending custom command:" + NL + sResponse);
    }
    if (camera == _state->ni()) SetResponse(sResponse);
}

void CustomCommands::OnCameraChanged() {
    ShowOverlay(false);
    ShowEditor(false);
    SetResponse({});
    Populate_listCustomCommand();
}

void CustomCommands::btCustomCommands_Click() {
    ShowOverlay(true);
    Populate_listCustomCommand();
}

void CustomCommands::btCustomCommandSelected_Click(int iIndex) {
    if (HasRow(iIndex)) Detach(RunCustomCommandAsync(listCustomCommand[iIndex].sCommand));
}

void CustomCommands::btCopy_Click(int iIndex) {
    if (!HasRow(iIndex)) return;
    OpenEditor();
    Set(_sNewCustomCommandName, listCustomCommand[iIndex].sName + " copy");
    Set(_sNewCustomCommand, listCustomCommand[iIndex].sCommand);
}

void CustomCommands::btDeleteCustomCommand_Click(int iIndex) {
    if (HasRow(iIndex)) RunCommand(DeleteAsync(iIndex), "Exception from btDeleteCustomCommand_Click():");
}

void CustomCommands::btNewCustomCommand_Click() {
    const auto camera = _state->ni();
    if (!camera) return;
    OpenEditor();
    try {
        Set(_sNewCustomCommand, "http://" + WebAuthorityOf(*camera));
    } catch (const Error& ex) {
        _state->ucMediaFileToastNotification->Show("Kestrove", "Error for new custom command: " + ex.Message());
    }
}

void CustomCommands::tbNewCustomCommand_LostFocus() {
    Set(_sValidation, QString(ValidateHTTPURL(_sNewCustomCommand) ? "" : "Please enter a valid http URL."));
}

void CustomCommands::btSaveNewCustomCommand_Click() {
    const auto camera = _state->ni();
    if (!camera) return;
    if (!ValidateHTTPURL(_sNewCustomCommand)) {
        return Utility::ShowMessageAsync("Please enter a valid HTTP URL as the command.");
    }
    CloseEditor();
    if (_sNewCustomCommandName.isEmpty()) Set(_sNewCustomCommandName, QString("New Command"));
    camera->listCustomCommands.push_back({_sNewCustomCommandName, _sNewCustomCommand});
    Detach(SaveAsync(camera));
}

Task<> CustomCommands::DeleteAsync(int iIndex) {
    const auto self = shared_from_this();
    const auto camera = _state->ni();
    const CustomCommand command = listCustomCommand[iIndex];
    const bool bConfirmed = co_await Utility::ShowConfirmationDialogAsync(
        "Delete", "Are you sure you want to delete command " + command.sName + "?", "Yes", "No");
    if (!bConfirmed || !camera) co_return;

    // Another view of the same camera may have changed the list.
    auto& commands = camera->listCustomCommands;
    const bool bInPlace = iIndex < std::ssize(commands) && commands[iIndex] == command;
    const auto found = bInPlace ? commands.begin() + iIndex : std::ranges::find(commands, command);
    if (found != commands.end()) commands.erase(found);
    co_await SaveAsync(camera);
    PCLUtility::AddLog("Deleted custom command:" + NL + command.sName);
}

Task<> CustomCommands::ExportAsync() {
    const auto camera = _state->ni();
    if (!camera) co_return;
    try {
        const QString sFile = co_await Utility::PickAsync({.kind = PickerRequest::Kind::SaveFile,
                                                           .sTypeName = "Kestrove custom commands",
                                                           .extensions = {".cmd"},
                                                           .sSuggestedName = camera->sName + "_custom_commands.cmd"});
        if (!sFile.isEmpty()) co_await Utility::WriteAlltextAsync(sFile, ToJsonText(Json(camera->listCustomCommands)));
    } catch (const std::exception& ex) {
        Utility::ShowAndLogException(ex);
    }
}

Task<> CustomCommands::ImportAsync() {
    const auto self = shared_from_this();
    const auto camera = _state->ni();
    if (!camera) co_return;
    try {
        const QString sFile = co_await Utility::PickAsync({});
        if (sFile.isEmpty()) co_return;
        const auto commands = ParseCommands(co_await Utility::ReadAllTextAsync(sFile));
        camera->listCustomCommands.insert(camera->listCustomCommands.end(), commands.begin(), commands.end());
        co_await SaveAsync(camera);
        PCLUtility::AddLog("Imported custom commands from " + QFileInfo(sFile).fileName());
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::InvalidData) {
            Utility::ShowMessageAsync("An error occurred in importing from a file.  Please report it. Error: " +
                                      MessageOf(ex));
            PCLUtility::AddLogEx(ex);
        } else {
            Utility::ShowAndLogException(ex);
        }
    }
}

Task<> CustomCommands::SaveAsync(std::shared_ptr<NVTInfo> camera) {
    if (camera == _state->ni()) {
        _state->Save_niCurrent();
        Populate_listCustomCommand();
    } else {
        co_await IPCameraUtility::SaveDictDeviceAsync(co_await IPCameraUtility::GetDeviceDictionary());
    }
}

QStringList CustomCommands::Names() const {
    QStringList names;
    for (const CustomCommand& command : listCustomCommand) names << command.sName;
    return names;
}

QString CustomCommands::ShownResponse() const {
    return _sCustomCommandResponse.left(kMostShownCharacters);
}

void CustomCommands::Populate_listCustomCommand() {
    const auto camera = _state->ni();
    listCustomCommand = camera ? camera->listCustomCommands : std::vector<CustomCommand>();
    emit listChanged();
}

void CustomCommands::SetResponse(const QString& sResponse) {
    if (Set(_sCustomCommandResponse, sResponse)) PCLUtility::AddLog("Custom Command response:" + NL + ShownResponse());
}

void CustomCommands::ShowOverlay(bool bShow) {
    if (!Set(_bgridCustomCommandsVisible, bShow)) return;
    PCLUtility::AddLog(bShow ? "Custom Commands overlay is displayed." : "Custom Commands overlay is hidden.");
}

void CustomCommands::ShowEditor(bool bShow) {
    if (!Set(_bgridNewCustomCommandVisible, bShow)) return;
    PCLUtility::AddLog(bShow ? "New Custom Commands window is displayed." : "New Custom Commands window is closed.");
}

void CustomCommands::OpenEditor() {
    ShowOverlay(false);
    ShowEditor(true);
    SetResponse({});
    Set(_sValidation, QString());
}

void CustomCommands::CloseEditor() {
    ShowOverlay(true);
    ShowEditor(false);
}
