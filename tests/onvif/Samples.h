#pragma once

#include "onvif/schema/TypeInfo.h"

/// What a sample has in its `Any` lists. The schemas restrict some of them to their own namespace.
enum class AnyLists { Empty, Filled };

/// Gives `target` a value with every member present, valid against the schemas, and unlike a fresh one.
void FillSample(onvif::MutableRef target, AnyLists anyLists);

template <typename T>
T Sample() {
    T value{};
    FillSample(onvif::MutableRef::To(value), AnyLists::Empty);
    return value;
}

/// A SOAP answer around `sBody`, as long as a real one.
QString Envelope(const QString& sBody);
