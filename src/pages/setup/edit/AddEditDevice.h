#pragma once

#include <QImage>

#include "cameras/DeviceDictionary.h"
#include "controls/Page.h"
#include "controls/panels/UCTextForEmail.h"
#include "pages/common/AddEditParameters.h"
#include "pages/setup/edit/AddressLinks.h"

class OutgoingAudio;

/// The page on which one camera is entered, set up, tested and saved.
class AddEditDevice : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(CameraForm* form READ Form CONSTANT)
    Q_PROPERTY(ONVIFSetup* setup READ Setup CONSTANT)
    Q_PROPERTY(StreamTest* test READ Test CONSTANT)
    Q_PROPERTY(AddressLinks* links READ Links CONSTANT)
    Q_PROPERTY(UCTextForEmail* ucTextForEmail READ TextForEmail CONSTANT)
    Q_PROPERTY(QString sTitle MEMBER _sTitle NOTIFY changed)
    Q_PROPERTY(QStringList copyNames MEMBER _copyNames NOTIFY changed)
    Q_PROPERTY(QImage biSnapshot MEMBER _biSnapshot NOTIFY changed)
    Q_PROPERTY(bool bTalking READ IsTalking NOTIFY changed)
    Q_PROPERTY(int iAudioOutputValue MEMBER _iAudioOutputValue NOTIFY levelChanged)

public:
    AddEditDevice();
    ~AddEditDevice() override;

    Task<> OnNavigatedTo(NavigationEvent event) override;
    void OnNavigatedFrom() override;

    Q_INVOKABLE void btCancel_Click();
    Q_INVOKABLE void btSave_Click();
    /// Takes over the entries of the camera at that place in `copyNames`.
    Q_INVOKABLE void lvCopy_SelectionChanged(int iCamera);
    Q_INVOKABLE void btMeidaProfileEdit_Click();
    Q_INVOKABLE void abbTalk_Click();
    Q_INVOKABLE void abbCloseAudioTest_Click();
    Q_INVOKABLE void abbMailLog_Click();
    /// Returns to the page before, or says that there is none.
    Q_INVOKABLE void GoBack();

signals:
    void levelChanged();

private:
    CameraForm* Form() const { return _form.get(); }
    ONVIFSetup* Setup() const { return _setup.get(); }
    StreamTest* Test() const { return _test.get(); }
    AddressLinks* Links() { return &_links; }
    UCTextForEmail* TextForEmail() { return &_ucTextForEmail; }
    bool IsTalking() const { return _outgoingAudio != nullptr; }

    Task<> OpenAsync(AddEditParameters parameters);
    void FillNew(const AddEditParameters& parameters);
    Task<> ShowSnapshotAsync(QByteArray abSnapshot);
    NVTInfo Entered();
    /// Where the pictures of the camera come from as the form stands.
    QString EnteredPictureSource() const;
    Task<> SaveAsync();

    const std::shared_ptr<CameraForm> _form = std::make_shared<CameraForm>();
    const std::shared_ptr<ONVIFSetup> _setup = std::make_shared<ONVIFSetup>(_form);
    const std::shared_ptr<StreamTest> _test = std::make_shared<StreamTest>(_form, _setup);
    AddressLinks _links{*_form, *_setup, *_test};
    UCTextForEmail _ucTextForEmail;

    AddEditParameters _parameters;
    QString _sTitle;
    /// The record being edited, or the new one, which enters the list only when it is saved.
    std::shared_ptr<NVTInfo> _niEdited = std::make_shared<NVTInfo>();
    DeviceDictionary::Records _copyCameras;
    QStringList _copyNames;
    QByteArray _abSnapshot;
    QString _sSnapshotSource;  // where the form pointed when `_abSnapshot` was taken
    QImage _biSnapshot;
    std::unique_ptr<OutgoingAudio> _outgoingAudio;
    int _iAudioOutputValue = 0;
};
