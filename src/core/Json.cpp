#include "core/Json.h"

#include "platform/Error.h"

void to_json(Json& json, const QString& sText) {
    json = sText.toStdString();
}

void from_json(const Json& json, QString& sText) {
    sText = json.is_null() ? QString() : QString::fromStdString(json.get_ref<const std::string&>());
}

Json ParseJson(const QByteArray& utf8) {
    // Copying and writing a value are recursive, so depth is a way to overflow the stack.
    constexpr int kMaxDepth = 200;
    const auto limitDepth = [](int iDepth, Json::parse_event_t, const Json&) {
        if (iDepth > kMaxDepth) {
            throw Error(ErrorKind::InvalidData, "The JSON text is nested too deeply.");
        }
        return true;
    };
    // The library's messages quote the text, which may hold a password.
    try {
        return Json::parse(utf8.cbegin(), utf8.cend(), limitDepth);
    } catch (const Json::parse_error& ex) {
        throw Error(ErrorKind::InvalidData, QString("The text is not valid JSON at byte %1.").arg(ex.byte));
    } catch (const Json::out_of_range&) {
        throw Error(ErrorKind::InvalidData, "The JSON text holds a number that is too large.");
    }
}

Json ParseJson(const QString& sText) {
    return ParseJson(sText.toUtf8());
}

QByteArray ToJsonBytes(const Json& json, int iIndent) {
    return QByteArray::fromStdString(json.dump(iIndent, ' ', false, Json::error_handler_t::replace));
}

QString ToJsonText(const Json& json, int iIndent) {
    return QString::fromUtf8(ToJsonBytes(json, iIndent));
}

const Json& JsonMember(const Json& object, std::string_view sName) {
    static const Json null;
    const auto found = object.find(std::string(sName));
    return found == object.end() ? null : *found;
}
