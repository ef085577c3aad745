/*
 * Converts the member types that need a JSON form of their own: identifiers, camera kinds, text
 * lists, maps and custom commands. The visitors' templates in the header pick one of these
 * overloads by the member's type, and the containers hand their elements on to further
 * conversions. Input of the wrong shape ends in `Require`, which throws.
 */
#include "cameras/JsonMembers.h"

#include "cameras/RecordJson.h"
#include "platform/Error.h"

namespace {

// The message names the JSON type and not the content: a number in place of a map gives "A JSON
// number cannot be read as a map."
void Require(bool bFits, const Json& json, const char* expected) {
    if (bFits) return;
    throw Error(ErrorKind::InvalidData, QString("A JSON %1 cannot be read as %2.").arg(json.type_name(), expected));
}

}  // namespace

Json MemberWriter::Write(const QUuid& gID) {
    return Write(gID.toString(QUuid::WithoutBraces));
}

Json MemberWriter::Write(const QStringList& texts) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json array = Json::array();
    for (const QString& sText : texts) array.push_back(Write(sText));
    return array;
}

Json MemberWriter::Write(const std::map<QString, QString>& texts) {
    Json object = Json::object();
    for (const auto& [sKey, sText] : texts) object[sKey.toStdString()] = Write(sText);
    return object;
}

Json MemberWriter::Write(const std::vector<CustomCommand>& commands) {
    return commands;
}

Json MemberWriter::Write(const std::optional<std::vector<CustomCommand>>& commands) {
    // Null stands for no list at all, which stays distinct from an empty list, written as [].
    return commands ? Write(*commands) : Json();
}

MemberReader::MemberReader(const Json& object) : _object(object) {
    Require(object.is_object(), object, "a record");
}

void MemberReader::Read(const Json& json, QUuid& gID) {
    QString sText;
    Read(json, sText);
    gID = QUuid::fromString(sText);
    // `fromString` gives the null identifier for text that it cannot read, so a null result is
    // accepted only when the text really spells that identifier. `gID` has already been
    // overwritten when this throws.
    Require(!gID.isNull() || sText == QUuid().toString(QUuid::WithoutBraces), json, "an identifier");
}

void MemberReader::Read(const Json& json, NVTType& type) {
    // Upper-casing lets "Onvif" match ONVIF. Whatever is not a known name goes on to `ReadNumber`,
    // and a number without an enumerator is kept as it is.
    const auto named = json.is_string() ? ParseNVTType(json.get<QString>().toUpper()) : std::nullopt;
    type = named ? *named : static_cast<NVTType>(ReadNumber(json));
}

void MemberReader::Read(const Json& json, QStringList& texts) {
    std::vector<QString> items;
    Read(json, items);
    texts = QStringList(items.begin(), items.end());
}

void MemberReader::Read(const Json& json, std::map<QString, QString>& texts) {
    Require(json.is_object() || json.is_null(), json, "a map");
    texts.clear();
    // Null has no items, so it leaves the map empty.
    for (const auto& [key, text] : json.items()) Read(text, texts[QString::fromStdString(key)]);
}

void MemberReader::Read(const Json& json, std::vector<CustomCommand>& commands) {
    Require(json.is_array() || json.is_null(), json, "a list");
    commands.clear();
    for (const Json& command : json) {
        if (!command.is_null()) commands.push_back(command.get<CustomCommand>());
    }
}

void MemberReader::Read(const Json& json, std::optional<std::vector<CustomCommand>>& commands) {
    // Resetting first means that null leaves no list, while [] leaves an empty one, which mirrors
    // `Write`.
    commands.reset();
    if (!json.is_null()) Read(json, commands.emplace());
}

int MemberReader::ReadNumber(const Json& json) {
    int iNumber = 0;
    Read(json, iNumber);
    return iNumber;
}
