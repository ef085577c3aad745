#pragma once

#include "onvif/schema/TypeInfo.h"

namespace onvif {

/// Which request to send and which part of its answer to read.
struct Operation {
    QLatin1String sName;
    /// The local name of the element that holds the result. Empty when the result is whether the device agreed.
    QLatin1String sResultElement;
};

/// One parameter of a request. It only refers to the value, which is written before the call first waits.
struct SoapParam {
    ConstRef oParam;
    /// The element's name. One that ends in "Request" marks a record whose members are the parameters.
    QLatin1String sName;
};

}  // namespace onvif
