/*
 * Holds a fixed table of named value converters, which `Find` searches, and the checks that mark
 * text boxes as invalid. Converters built from `IfIs` accept any value and fall back to their
 * second result, while those using `Require` or `RequireBooleanTarget` throw on a wrong type.
 */
#include "controls/Converters.h"

#include <QLocale>
#include <QQuickItem>

#include "platform/Error.h"

namespace {

using enum Visibility;

// The type must match exactly, without the conversions of `QVariant`: an int of 1 does not count
// as true.
template <typename T>
bool Holds(const QVariant& value, T expected) {
    return value.metaType() == QMetaType::fromType<T>() && value.value<T>() == expected;
}

template <typename T>
T Require(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<T>()) {
        throw Error(ErrorKind::InvalidArgument,
                    QString("The value must be of type ") + QMetaType::fromType<T>().name());
    }
    return value.value<T>();
}

void RequireBooleanTarget(QMetaType target, const char* message) {
    if (target != QMetaType::fromType<bool>()) throw Error(ErrorKind::InvalidArgument, message);
}

// Makes a two-way choice at compile time. `IfIs<true, Visible, Collapsed>` gives Visible for true,
// and Collapsed for false, a null or a value of another type.
template <auto kValue, auto kThen, auto kElse>
QVariant IfIs(const QVariant& value, QMetaType) {
    return QVariant::fromValue(Holds(value, kValue) ? kThen : kElse);
}

QVariant Unsupported(const QVariant&, QMetaType) {
    throw Error(ErrorKind::Unsupported, "This converter works in one direction only.");
}

// `Find` compares these names exactly, including case. The lambdas capture nothing, as they must
// to become plain function pointers.
constexpr ValueConverter kConverters[] = {
    {"BooleanToVisibilityConverter", IfIs<true, Visible, Collapsed>, IfIs<Visible, true, false>},
    {"BooleanToVisibilityInverseConverter", IfIs<true, Collapsed, Visible>, IfIs<Collapsed, true, false>},
    {"VisibilityToVisibilityInverseConverter", IfIs<Visible, Collapsed, Visible>, IfIs<Visible, Collapsed, Visible>},
    {"InverseBooleanConverter",
     [](const QVariant& value, QMetaType target) -> QVariant {
         RequireBooleanTarget(target, "The target must be a boolean");
         return !Require<bool>(value);
     },
     Unsupported},
    {"NullableBooleanToBooleanConverter",
     [](const QVariant& value, QMetaType target) -> QVariant {
         RequireBooleanTarget(target, "The target must be a nullable boolean");
         // An invalid `QVariant` stands for null and becomes false; any other value passes through
         // unchanged.
         return value.isValid() ? value : false;
     },
     Unsupported},
    {"HeightToButtonFontSizeConverter",
     [](const QVariant& value, QMetaType) -> QVariant { return Require<int>(value) / 100; },
     [](const QVariant&, QMetaType) { return QVariant(); }},
    {"TextConverterDebug", [](const QVariant&, QMetaType) -> QVariant { return "Converted"; },
     [](const QVariant&, QMetaType) -> QVariant { return "Converted Back"; }},
};

// Sets a property on the item for its QML to react to, and returns the verdict so that callers can
// pass it on.
bool Mark(QQuickItem& textBox, bool bValid) {
    textBox.setProperty("invalid", !bValid);
    return bValid;
}

}  // namespace

// The result points into the static table, so the caller does not own it and it stays valid.
const ValueConverter* ValueConverter::Find(QStringView sName) {
    for (const auto& converter : kConverters) {
        if (sName == QLatin1String(converter.name)) return &converter;
    }
    return nullptr;
}

bool Utility::ValidateTextboxNonNegative(QQuickItem& textBox) {
    bool bNumber = false;
    const double dValue = QLocale().toDouble(textBox.property("text").toString(), &bNumber);
    // `bNumber` is needed because a failed parse yields 0, which would pass as non-negative.
    return Mark(textBox, bNumber && dValue >= 0);
}

bool Utility::ValidateTextboxInt(QQuickItem& textBox) {
    bool bNumber = false;
    // Fails for fractions and for numbers outside the range of int as well as for text.
    QLocale().toInt(textBox.property("text").toString(), &bNumber);
    return Mark(textBox, bNumber);
}
