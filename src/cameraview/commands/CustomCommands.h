#pragma once

#include <QStringList>

#include "cameras/CustomCommand.h"
#include "cameraview/ViewPart.h"

/// The camera's list of named HTTP commands, and the editor for a new one.
class CustomCommands : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(QStringList listCustomCommand READ Names NOTIFY listChanged)
    Q_PROPERTY(QString sNewCustomCommandName MEMBER _sNewCustomCommandName NOTIFY changed)
    Q_PROPERTY(QString sNewCustomCommand MEMBER _sNewCustomCommand NOTIFY changed)
    Q_PROPERTY(QString sValidation MEMBER _sValidation NOTIFY changed)
    Q_PROPERTY(QString sCustomCommandResponse READ ShownResponse NOTIFY changed)
    Q_PROPERTY(bool bgridCustomCommandsVisible MEMBER _bgridCustomCommandsVisible NOTIFY changed)
    Q_PROPERTY(bool bgridNewCustomCommandVisible MEMBER _bgridNewCustomCommandVisible NOTIFY changed)

public:
    using ViewPart::ViewPart;

    /// Whether the text is an http or https address.
    static bool ValidateHTTPURL(const QString& sURL);
    /// The commands of a ".cmd" file. Throws an `Error` of the kind `InvalidData`.
    static std::vector<CustomCommand> ParseCommands(const QString& sText);
    /// Fetches the address and shows the answer or the failure. Only the camera's own host is given its credentials.
    Task<> RunCustomCommandAsync(QString sCommand);

    void OnCameraChanged() override;

    Q_INVOKABLE void btCustomCommands_Click();
    Q_INVOKABLE void btCancelCustomCommand_Click() { ShowOverlay(false); }
    /// The buttons of a row, which give its index.
    Q_INVOKABLE void btCustomCommandSelected_Click(int iIndex);
    Q_INVOKABLE void btCopy_Click(int iIndex);
    Q_INVOKABLE void btDeleteCustomCommand_Click(int iIndex);
    Q_INVOKABLE void btNewCustomCommand_Click();
    Q_INVOKABLE void abbExport_Click() { Detach(ExportAsync()); }
    Q_INVOKABLE void abbImport_Click() { Detach(ImportAsync()); }

    Q_INVOKABLE void tbNewCustomCommand_LostFocus();
    Q_INVOKABLE void btTestNewCustomCommand_Click() { Detach(RunCustomCommandAsync(_sNewCustomCommand)); }
    Q_INVOKABLE void btSaveNewCustomCommand_Click();
    Q_INVOKABLE void btCancelNewCustomCommand_Click() { CloseEditor(); }

signals:
    void listChanged();

private:
    QStringList Names() const;
    QString ShownResponse() const;
    bool HasRow(int iIndex) const { return iIndex >= 0 && iIndex < std::ssize(listCustomCommand); }
    void Populate_listCustomCommand();
    void SetResponse(const QString& sResponse);
    void ShowOverlay(bool bShow);
    void ShowEditor(bool bShow);
    void OpenEditor();
    void CloseEditor();

    Task<> DeleteAsync(int iIndex);
    Task<> ExportAsync();
    Task<> ImportAsync();
    /// Stores a changed list. While a dialog was open, the view may have gone on to another camera.
    Task<> SaveAsync(std::shared_ptr<NVTInfo> camera);

    std::vector<CustomCommand> listCustomCommand;
    QString _sNewCustomCommandName;
    QString _sNewCustomCommand;
    QString _sValidation;
    QString _sCustomCommandResponse;
    bool _bgridCustomCommandsVisible = false;
    bool _bgridNewCustomCommandVisible = false;
};
