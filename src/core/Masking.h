#pragma once

#include <QString>

namespace PCLUtility {

/// Replaces by "***" what must not reach a log or a report: the user information of addresses, password-like query
/// and path parameters, Authorization values, and password, passphrase and key elements or members of XML and JSON.
///
/// Every log and the error reports apply this themselves; call it only for a text that is shown or stored some other
/// way. Masking a masked text changes nothing.
QString MaskSecrets(QString sText);

}  // namespace PCLUtility
