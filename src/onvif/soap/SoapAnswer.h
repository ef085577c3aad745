#pragma once

#include "onvif/soap/Operation.h"
#include "onvif/soap/Trouble.h"

namespace onvif {

/// Reads the result of `operation` from the body of an HTTP answer into a fresh `result`, which for an operation
/// without a result element is a `bool`. False when there is none to use. Does no I/O and no logging.
bool ReadAnswer(QString sResponse, const Operation& operation, MutableRef result, Trouble& trouble);

}  // namespace onvif
