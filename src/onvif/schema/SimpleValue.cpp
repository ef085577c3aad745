/*
 * Converts between simple values and their XML Schema text, where a value is known by a `void*`
 * and a `TypeInfo`. `FormatValue` and `ParseValue` switch on the kind, treat the pointer as the
 * C++ type that belongs to it and leave the harder kinds to helpers, so the kind must match the
 * object behind the pointer. Writing gives one standard form, while reading also takes common
 * deviations of devices. A helper that refuses a text throws through `Reject`, before the target
 * is touched.
 */
#include "onvif/schema/SimpleValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "onvif/schema/Enumerations.h"
#include "onvif/schema/Namespaces.h"
#include "platform/Error.h"

namespace onvif {
namespace {

/// How an invalid `QDateTime` is written.
constexpr QLatin1String kZeroDateTime("0001-01-01T00:00:00");

template <typename T>
const T& As(const void* value) {
    return *static_cast<const T*>(value);
}

// `T` is deduced from the new value, not from the target. A parser must therefore return exactly
// the type that the kind stores: a double written to a float member would overrun it.
template <typename T>
void Set(void* value, T newValue) {
    *static_cast<T*>(value) = std::move(newValue);
}

bool Same(const QString& sText, QLatin1String sOther) {
    return sText.compare(sOther, Qt::CaseInsensitive) == 0;
}

// Quotes at most the first 100 characters, so that a huge text from a device does not end up whole
// in the message.
[[noreturn]] void Reject(const TypeInfo& type, const QString& sText) {
    throw Error(ErrorKind::InvalidData, QString("'%1' is not a valid value for %2.").arg(sText.left(100), type.sName));
}

/// The shortest text that reads back as the same value. Devices stumble over exponents, so there is none if it fits.
template <typename Real>
QString FormatReal(Real value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Negative zero compares equal to zero and loses its sign here.
    if (value == 0) return "0";
    char buffer[32];
    auto result = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
    // A fixed form that does not fit in the buffer, such as the 301 digits of 1e300, makes the
    // first call fail. The second may choose an exponent, and that shortest form fits for float
    // and double.
    if (result.ec != std::errc()) result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString FormatDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return kZeroDateTime;
    return dateTime.toUTC().toString(dateTime.time().msec() == 0 ? Qt::ISODate : Qt::ISODateWithMs);
}

/// Devices give "INF" for an open range and "nan" for a value that they do not have. Callers calculate with these
/// numbers and store them, so they become the largest finite number and zero.
template <typename Number>
Number ParseNumber(const TypeInfo& type, const QString& sText) {
    using Limits = std::numeric_limits<Number>;
    // Comes before the conversion because a NaN is otherwise refused below.
    if (Same(sText, QLatin1String("nan")) || Same(sText, QLatin1String("-nan"))) return 0;
    bool bOk = false;
    const double dValue = sText.toDouble(&bOk);
    if (!bOk || std::isnan(dValue)) Reject(type, sText);
    // Clamping comes before the cast, since converting a double outside the range of `Number` is
    // undefined. An infinity becomes the nearest limit: for an `int32_t`, INF gives 2147483647.
    const double dBounded = std::clamp<double>(dValue, Limits::lowest(), Limits::max());
    // Refuses fractions and finite integers out of range in one comparison. For an `int32_t`, 2.5
    // differs from 2, and 3000000000 differs from the clamped 2147483647, but "5.0" passes as 5. A
    // finite number too large for a float is not refused but stays clamped.
    if (Limits::is_integer && !std::isinf(dValue) && dValue != std::trunc(dBounded)) Reject(type, sText);
    return static_cast<Number>(dBounded);
}

QDateTime ParseDateTime(const QString& sText) {
    // Matches the beginning alone, so the zero date with a "Z" or a fraction also gives an invalid
    // `QDateTime`, the value that `FormatDateTime` writes this way.
    if (sText.startsWith(kZeroDateTime)) return {};
    // With a zone added where it is missing: a device's times are UTC, whatever this machine's zone is.
    const QString sTime = sText.section('T', 1);
    // Looks at the part after the "T", because the hyphens of the date would pass for a negative
    // offset. A bare "2024-05-01" has no such part and becomes "2024-05-01T00:00:00Z".
    const bool bHasZone = sTime.contains('Z') || sTime.contains('+') || sTime.contains('-');
    const QString sWhole = sText + (sText.contains('T') ? "" : "T00:00:00") + (bHasZone ? "" : "Z");
    const QDateTime dateTime = QDateTime::fromString(sWhole, Qt::ISODateWithMs).toUTC();
    // The year is checked after the conversion to UTC, which can move a time near either end into
    // a year that four digits cannot hold.
    if (!dateTime.isValid() || dateTime.date().year() < 1 || dateTime.date().year() > 9999) Reject(kDateTime, sText);
    return dateTime;
}

std::int32_t ParseEnum(const TypeInfo& type, const QString& sText) {
    // The position in `enumerators` is the number of the enumerator, so the table must start at
    // zero and have no gaps. The XML text, the C++ name and the decimal number are all accepted.
    for (std::int32_t i = 0; const Enumerator& enumerator : type.enumerators) {
        if (Same(sText, enumerator.sXmlText) || Same(sText, enumerator.sName) || sText == QString::number(i)) return i;
        ++i;
    }
    // Cameras report H.265 through the first media service although its schema has no such encoding.
    if (&type == &TypeOf<VideoEncoding>() && Same(sText, QLatin1String("H265")))
        return static_cast<std::int32_t>(VideoEncoding::MPEG4);
    Reject(type, sText);
}

}  // namespace

QString FormatValue(const TypeInfo& type, const void* value) {
    switch (type.kind) {
        case Kind::Text:
        case Kind::Token:
        case Kind::QName: return As<QString>(value);
        case Kind::Bool: return As<bool>(value) ? "true" : "false";
        case Kind::Int: return QString::number(As<std::int32_t>(value));
        case Kind::UInt: return QString::number(As<std::uint32_t>(value));
        case Kind::Float: return FormatReal(As<float>(value));
        case Kind::Double: return FormatReal(As<double>(value));
        case Kind::DateTime: return FormatDateTime(As<QDateTime>(value));
        case Kind::Hex:
        case Kind::Base64: {
            const QByteArray& bytes = As<QByteArray>(value);
            const QByteArray text = type.kind == Kind::Hex ? bytes.toHex().toUpper() : bytes.toBase64();
            // Null bytes give a null text and empty bytes an empty one, a difference that stored
            // JSON keeps as null and "".
            return bytes.isNull() ? QString() : QString::fromLatin1(text.constData(), text.size());
        }
        case Kind::Enum:
            // The cast turns a negative number into a huge index, so this one comparison catches
            // both ends of the range.
            if (const auto iIndex = static_cast<std::size_t>(GetEnum(value)); iIndex < type.enumerators.size())
                return type.enumerators[iIndex].sXmlText;
            Reject(type, QString::number(GetEnum(value)));
        case Kind::Record:
        case Kind::Xml: break;
    }
    // Records and XML get here. This is a wrong call and not bad data, hence the other kind of
    // error.
    throw Error(ErrorKind::InvalidArgument, type.sName + QString(" has no text form."));
}

// Each case finishes parsing before it stores, so `value` is unchanged when this throws.
void ParseValue(const TypeInfo& type, const QString& sText, void* value) {
    const QString sTrimmed = sText.trimmed();
    switch (type.kind) {
        // A text keeps its outer white space; the other kinds are read from the trimmed copy.
        case Kind::Text: return Set(value, sText);
        case Kind::Token:
        case Kind::QName: return Set(value, sTrimmed);
        case Kind::Bool:
            // Whatever else a device writes for a flag counts as false.
            return Set(value, Same(sTrimmed, QLatin1String("true")) || sTrimmed == u"1");
        case Kind::Int: return Set(value, ParseNumber<std::int32_t>(type, sTrimmed));
        case Kind::UInt: return Set(value, ParseNumber<std::uint32_t>(type, sTrimmed));
        case Kind::Float: return Set(value, ParseNumber<float>(type, sTrimmed));
        case Kind::Double: return Set(value, ParseNumber<double>(type, sTrimmed));
        case Kind::DateTime: return Set(value, ParseDateTime(sTrimmed));
        case Kind::Hex: return Set(value, QByteArray::fromHex(sTrimmed.toLatin1()));
        case Kind::Base64: return Set(value, QByteArray::fromBase64(sTrimmed.toLatin1()));
        case Kind::Enum: return SetEnum(value, ParseEnum(type, sTrimmed));
        case Kind::Record:
        case Kind::Xml: Reject(type, sText);
    }
}

// Copies the bytes because the object is of some enumeration type, and reading it through an
// `int32_t` pointer would break the aliasing rules. The enumeration must be four bytes wide.
std::int32_t GetEnum(const void* value) {
    std::int32_t iNumber = 0;
    std::memcpy(&iNumber, value, sizeof iNumber);
    return iNumber;
}

void SetEnum(void* value, std::int32_t iNumber) {
    std::memcpy(value, &iNumber, sizeof iNumber);
}

QString EnumeratorName(const TypeInfo& type, std::int32_t iValue) {
    const auto iIndex = static_cast<std::size_t>(iValue);
    return iIndex < type.enumerators.size() ? QString(type.enumerators[iIndex].sName) : QString::number(iValue);
}

QString NamespaceOfPrefix(const QString& sPrefix) {
    for (const ns::Prefix& known : ns::kPrefixes) {
        if (known.sPrefix == sPrefix) return known.sNamespace;
    }
    return {};
}

// When several prefixes share a namespace, the first in the table is taken, so a prefix may not
// survive the way to its namespace and back.
QString PrefixOfNamespace(const QString& sNamespace) {
    for (const ns::Prefix& known : ns::kPrefixes) {
        if (known.sNamespace == sNamespace) return known.sPrefix;
    }
    return {};
}

}  // namespace onvif
