#pragma once

#include "onvif/soap/Operation.h"
#include "onvif/soap/Trouble.h"

namespace onvif {

/// What an answer says of the credentials that its request carried.
enum class Verdict {
    None,           ///< nothing: neither an answer to the operation nor a fault
    Answered,       ///< the operation's own response element
    NotAuthorized,  ///< a fault with the subcode NotAuthorized: a wrong password, or a right that the account lacks
    Fault,          ///< another fault: the device looked at the request and gave no result for its own reason
};

/// Reads the result of `operation` from the body of an HTTP answer into a fresh `result`, which for an operation
/// without a result element is a `bool`. False when there is none to use. Does no I/O and no logging.
/// `bSoap` tells whether the body was a SOAP envelope at all, a fault included, rather than a page of the web server.
bool ReadAnswer(QString sResponse, const Operation& operation, MutableRef result, Trouble& trouble,
                Verdict* verdict = nullptr, bool* bSoap = nullptr);

}  // namespace onvif
