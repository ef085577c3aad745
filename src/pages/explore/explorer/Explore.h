#pragma once

#include <optional>

#include <QStandardItemModel>

#include "controls/Page.h"
#include "pages/explore/explorer/ExploreItem.h"

/// `PageId::Explore`: what an ONVIF camera reports about itself. Each section appears as soon as it has been read.
class Explore : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QString sCameraName MEMBER _sCameraName NOTIFY changed)
    Q_PROPERTY(QString sStatus MEMBER _sStatus NOTIFY changed)
    Q_PROPERTY(bool bStatusVisible MEMBER _bStatusVisible NOTIFY changed)
    Q_PROPERTY(bool bRetrieving MEMBER _bRetrieving NOTIFY changed)
    Q_PROPERTY(QObject* sections READ Sections CONSTANT)

public:
    Explore();

    Task<> OnNavigatedTo(NavigationEvent event) override;

    /// A row for each section, whose role "section" is `ExploreItem::ToVariant`. As a model, so that a new section
    /// does not close what the user has opened meanwhile.
    QObject* Sections() { return &_sections; }

private:
    Task<> RetrieveNVTInformation(QString sGID);
    void AddSection(const std::optional<ExploreItem>& section);

    QString _sCameraName;
    QString _sStatus;
    bool _bStatusVisible = false;
    bool _bRetrieving = false;
    QStandardItemModel _sections{this};
};
