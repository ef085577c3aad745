#pragma once

#include <QString>

#include "platform/Task.h"

/// Adding the cameras of an exported list. The user is told the outcome, and nothing is thrown.
namespace CameraImport {

Task<> PickAndImportAsync();
Task<> ImportAsync(QString sPath);

}  // namespace CameraImport
