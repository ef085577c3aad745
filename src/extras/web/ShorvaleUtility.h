#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include "platform/Task.h"

/// A measuring station. The names are those of the service's JSON.
struct StationInfo {
    QString NERR_Site_ID;
    QString Station_Code;
    QString Station_Name;
    QString Lat_Long;
    double Latitude = 0;
    double Longitude = 0;
    QString Status;
    QString Active_Dates;
    QString State;
    QString Reserve_Name;
    QString sParamsReported;  ///< As the service gave it.
    QString Real_Time;

    /// With a blank after each comma, for display.
    QString Params_Reported() const { return QString(sParamsReported).replace(",", ", "); }
};

/// One measured value.
struct Datum {
    QDateTime dtLocalDate;
    QDateTime dtUTCDate;
    QString sValue;
};

/// Station data from the maker's web server. With no server set nothing is asked, and the lists are empty.
/// An answer of JSON null gives no list at all.
namespace ShorvaleUtility {

/// Throws on failure.
Task<std::optional<std::vector<StationInfo>>> GetStationCodesAsync();

/// Nothing unless the service gives exactly one value. A failure is logged.
Task<std::optional<Datum>> GetLatestValueAsync(QString Station_Code, QString sParamName);

/// The dates are sent as they read, whatever their time zone. A failure is logged and gives an empty list.
Task<std::optional<std::vector<Datum>>> GetLatestSingleParamRangeAsync(QString Station_Code, QDateTime mindate,
                                                                       QDateTime maxdate, QString sParamName);

}  // namespace ShorvaleUtility
