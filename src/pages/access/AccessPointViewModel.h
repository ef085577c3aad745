#pragma once

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"
#include "onvif/schema/AccessControl.h"

/// One access point's row.
class AccessPointViewModel : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page")
    Q_PROPERTY(QString sName READ sName CONSTANT)
    Q_PROPERTY(QString sAreaFrom READ sAreaFrom CONSTANT)
    Q_PROPERTY(QString sAreaTo READ sAreaTo CONSTANT)
    Q_PROPERTY(bool bEnabled MEMBER _bEnabled NOTIFY changed)
    Q_PROPERTY(QString sState MEMBER _sState NOTIFY changed)

public:
    explicit AccessPointViewModel(onvif::AccessPointInfo info) : api(std::move(info)) {}

    /// A state that could not be read leaves the row as it was: it must not pass for "Disabled".
    void SetState(const onvif::Nullable<onvif::AccessPointState>& state) {
        if (!state) return;
        Set(_bEnabled, state->Enabled);
        Set(_sState, _bEnabled ? "Enabled" : "Disabled");
    }

    QString sName() const { return api.Name; }
    QString sAreaFrom() const { return api.AreaFrom; }
    QString sAreaTo() const { return api.AreaTo; }

    const onvif::AccessPointInfo api;

private:
    bool _bEnabled = false;
    QString _sState;  // empty until a state has been read
};
