#pragma once

#include "controls/Page.h"
#include "pages/common/layouts/MultiViewConfiguration.h"

/// Lists the stored layouts, to choose, edit or delete one, and offers the wall's decoder.
class MultiViewConfigManagement : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QStringList listConfigurations READ DisplayTexts NOTIFY listChanged)
    Q_PROPERTY(QString mvcCurrent MEMBER _sCurrent NOTIFY changed)
    /// Otherwise the platform's decoder is chosen. Stored on leaving.
    Q_PROPERTY(bool bDecoderOpenSourc MEMBER _bDecoderOpenSourc NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;
    void OnNavigatedFrom() override;

    QStringList DisplayTexts() const;

    Q_INVOKABLE void listViewConfigurations_SelectionChanged(int iIndex);
    Q_INVOKABLE void abbAdd_Click() { Navigate(PageId::MultiViewOptions); }
    Q_INVOKABLE void abbEdit_Click(int iIndex);
    Q_INVOKABLE void abbDelete_Click(int iIndex);

signals:
    void listChanged();

private:
    Task<> PopulateConfigurationList();
    Task<> DeleteAsync(QString sFileName);

    QList<std::shared_ptr<MultiViewConfiguration>> _listConfigurations;
    QString _sCurrent;
    bool _bDecoderOpenSourc = false;
};
