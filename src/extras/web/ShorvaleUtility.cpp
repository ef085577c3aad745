/*
 * Asks a web service for stations and measured values and turns its JSON into records. The three
 * public functions differ in path segments, record reader and handling of failures, and share
 * FetchAsync, which builds the path, sends the request and checks the answer's shape. The readers
 * convert fields through Text, Number and Date, which accept empty text but throw on malformed
 * text.
 */
#include "extras/web/ShorvaleUtility.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "platform/Http.h"

namespace {

// Lets the service send a field as a string, a number or a boolean; Number and Date build on this.
QString Text(const Json& object, std::string_view sName) {
    const auto& member = JsonMember(object, sName);
    return member.is_number() || member.is_boolean() ? ToJsonText(member) : member.get<QString>();
}

double Number(const Json& object, std::string_view sName) {
    const auto sText = Text(object, sName);
    bool bValid = false;
    const double dNumber = sText.toDouble(&bValid);
    // Empty text passes and gives 0; text such as "12a" throws.
    if (!bValid && !sText.isEmpty()) throw Error(ErrorKind::InvalidData, "Not a number: " + sText);
    return dNumber;
}

QDateTime Date(const Json& object, std::string_view sName) {
    const auto sText = Text(object, sName);
    const auto date = QDateTime::fromString(sText, Qt::ISODateWithMs);
    // Empty text gives an invalid QDateTime, which a caller must expect in a Datum.
    if (!date.isValid() && !sText.isEmpty()) throw Error(ErrorKind::InvalidData, "Not a date: " + sText);
    return date;
}

StationInfo ReadStation(const Json& item) {
    return {Text(item, "NERR_Site_ID"), Text(item, "Station_Code"),    Text(item, "Station_Name"),
            Text(item, "Lat_Long"),     Number(item, "Latitude"),      Number(item, "Longitude"),
            Text(item, "Status"),       Text(item, "Active_Dates"),    Text(item, "State"),
            Text(item, "Reserve_Name"), Text(item, "Params_Reported"), Text(item, "Real_Time")};
}

Datum ReadDatum(const Json& item) {
    Datum datum{Date(item, "dtLocalDate"), Date(item, "dtUTCDate"), Text(item, "sValue")};
    // Text without a zone is parsed as local time. This relabels it as UTC without shifting the
    // clock: 12:00 stays 12:00.
    if (datum.dtUTCDate.timeSpec() == Qt::LocalTime) datum.dtUTCDate.setTimeSpec(Qt::UTC);
    return datum;
}

template <typename Record>
Task<std::optional<std::vector<Record>>> FetchAsync(QStringList segments, Record (*read)(const Json&)) {
    QString sPath = "/Shorvale/api/NERRS";
    for (const auto& sSegment : segments) {
        // Codes and names come from a server's answer, and must not lead to another path.
        if (sSegment == "." || sSegment == "..") throw Error(ErrorKind::InvalidArgument, "Not a name: " + sSegment);
        // A slash inside a segment becomes %2F and cannot start a new one. Dots are not encoded,
        // hence the check above.
        sPath += '/' + QUrl::toPercentEncoding(sSegment);
    }
    std::vector<Record> records;
    const auto sAddress = Utility::GetServerURL(sPath);
    if (sAddress.isEmpty()) co_return records;

    const auto response =
        co_await Http::SendAsync({.url = QUrl(sAddress), .headers = {{"Accept", "application/json"}}});
    response.EnsureSuccess();
    const auto answer = ParseJson(response.Text());
    if (answer.is_null()) co_return std::nullopt;
    // An empty list passes. One element that is not an object rejects the whole answer before a
    // record is read.
    if (!answer.is_array() || !std::all_of(answer.begin(), answer.end(), std::mem_fn(&Json::is_object))) {
        throw Error(ErrorKind::InvalidData, "The answer is not a list of records.");
    }
    for (const auto& item : answer) records.push_back(read(item));
    co_return records;
}

}  // namespace

Task<std::optional<std::vector<StationInfo>>> ShorvaleUtility::GetStationCodesAsync() {
    return FetchAsync({"GetStationCodes"}, ReadStation);
}

Task<std::optional<Datum>> ShorvaleUtility::GetLatestValueAsync(QString Station_Code, QString sParamName) {
    try {
        const auto values = co_await FetchAsync({"SingleParam", Station_Code, "1", sParamName}, ReadDatum);
        // Thrown to reach the handler below, so a null answer is logged. An empty list or several
        // values give nothing without a log entry.
        if (!values) throw Error(ErrorKind::InvalidData, "The answer holds no list.");
        if (values->size() == 1) co_return values->front();
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    co_return std::nullopt;
}

Task<std::optional<std::vector<Datum>>> ShorvaleUtility::GetLatestSingleParamRangeAsync(QString Station_Code,
                                                                                        QDateTime mindate,
                                                                                        QDateTime maxdate,
                                                                                        QString sParamName) {
    // Carries no zone, and the time has no colons: 14:30:05 is sent as 143005.
    constexpr auto kFormat = "yyyy-MM-dd HHmmss";
    try {
        // Awaited inside the try, so failures of the fetch are caught here. A null answer is no
        // failure and passes through as no list.
        co_return co_await FetchAsync(
            {"SingleParamRange", Station_Code, mindate.toString(kFormat), maxdate.toString(kFormat), sParamName},
            ReadDatum);
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    co_return std::vector<Datum>();
}
