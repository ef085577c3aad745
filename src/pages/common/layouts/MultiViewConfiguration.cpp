#include "pages/common/layouts/MultiViewConfiguration.h"

#include "cameras/NVTInfo.h"
#include "cameras/RecordJson.h"
#include "cameras/list/StoredSecrets.h"
#include "core/Json.h"
#include "platform/Error.h"

namespace {

Json TextOrNull(const QString& sText) {
    return sText.isNull() ? Json() : Json(sText);
}

Json CellToJson(const StreamInfo& si) {
    Json camera;
    if (si.ni) {
        camera = *si.ni;
        StoredSecrets::StripRecord(camera);
    }
    return {{"ni", std::move(camera)},
            {"sProfileToken", TextOrNull(si.sProfileToken)},
            {"bMuted", si.bMuted},
            {"stretch", static_cast<int>(si.stretch)}};
}

void RequireObject(const Json& json, const QString& sWhat) {
    if (!json.is_object()) throw Error(ErrorKind::InvalidData, sWhat + " is not an object.");
}

/// Checked before it is narrowed, so that a huge number cannot wrap into the range.
int NumberUpTo(const Json& object, const char* sName, int iMost, int iFallback) {
    const auto dValue = JsonValue<double>(object, sName, iFallback);
    if (dValue < 0 || dValue > iMost) throw Error(ErrorKind::InvalidData, QString(sName) + " is out of range.");
    return static_cast<int>(dValue);
}

std::shared_ptr<StreamInfo> CellFromJson(const Json& json) {
    if (json.is_null()) return nullptr;
    RequireObject(json, "A cell");
    const auto si = std::make_shared<StreamInfo>();
    if (const Json& camera = JsonMember(json, "ni"); !camera.is_null()) {
        si->ni = std::make_shared<NVTInfo>();
        from_json(camera, *si->ni);
    }
    si->sProfileToken = JsonValue<QString>(json, "sProfileToken");
    si->bMuted = JsonValue(json, "bMuted", si->bMuted);
    si->stretch = static_cast<Stretch>(
        NumberUpTo(json, "stretch", static_cast<int>(Stretch::UniformToFill), static_cast<int>(si->stretch)));
    return si;
}

void ReadConfiguration(const Json& json, MultiViewConfiguration& mvc) {
    RequireObject(json, "The configuration");
    mvc.guid = QUuid::fromString(JsonValue(json, "guid", mvc.FileName()));
    if (mvc.guid.isNull()) throw Error(ErrorKind::InvalidData, "guid is not an identifier.");
    mvc.sName = JsonValue<QString>(json, "sName");
    mvc.iRowCount = NumberUpTo(json, "iRowCount", MultiViewConfiguration::kLongestSide, 0);
    mvc.iColumnCount = NumberUpTo(json, "iColumnCount", MultiViewConfiguration::kLongestSide, 0);
    mvc.bIsMuted = JsonValue(json, "bIsMuted", mvc.bIsMuted);

    const Json& cells = JsonMember(json, "dictStreamInfo");
    if (cells.is_null()) return;
    RequireObject(cells, "dictStreamInfo");
    for (const auto& cell : cells.items()) {
        mvc.dictStreamInfo.emplace_back(QString::fromStdString(cell.key()), CellFromJson(cell.value()));
    }
}

}  // namespace

QString MultiViewConfiguration::GetGridCellKey(int iRow, int iColumn) {
    return QString::number(iRow) + ',' + QString::number(iColumn);
}

std::shared_ptr<StreamInfo> MultiViewConfiguration::Cell(int iRow, int iColumn) const {
    const QString sWanted = GetGridCellKey(iRow, iColumn);
    for (const auto& [sKey, si] : dictStreamInfo) {
        if (sKey == sWanted) return si;
    }
    return nullptr;
}

void MultiViewConfiguration::SetCell(int iRow, int iColumn, std::shared_ptr<StreamInfo> si) {
    const QString sWanted = GetGridCellKey(iRow, iColumn);
    for (auto& [sKey, stored] : dictStreamInfo) {
        if (sKey != sWanted) continue;
        stored = std::move(si);
        return;
    }
    dictStreamInfo.emplace_back(sWanted, std::move(si));
}

QString MultiViewConfiguration::ToString() const {
    return sName + QString(" (%1x%2)").arg(iRowCount).arg(iColumnCount);
}

void to_json(Json& json, const MultiViewConfiguration& mvc) {
    Json cells = Json::object();
    for (const auto& [sKey, si] : mvc.dictStreamInfo) cells[sKey.toStdString()] = si ? CellToJson(*si) : Json();
    json = {{"guid", mvc.FileName()},           {"sName", TextOrNull(mvc.sName)}, {"iRowCount", mvc.iRowCount},
            {"iColumnCount", mvc.iColumnCount}, {"bIsMuted", mvc.bIsMuted},       {"dictStreamInfo", std::move(cells)}};
}

void from_json(const Json& json, MultiViewConfiguration& mvc) {
    try {
        ReadConfiguration(json, mvc);
    } catch (const Json::exception& ex) {
        // A member of another type, as in a file that someone else wrote.
        throw Error(ErrorKind::InvalidData, "The configuration does not fit: " + QString::fromUtf8(ex.what()));
    }
}
