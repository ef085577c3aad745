#pragma once

#include <QByteArray>
#include <QString>

/// Facts about this computer. A text is empty when the system does not tell.
namespace SystemInfo {

/// The processor architecture that the program was built for, as in "X64" or "Arm64".
QString Architecture();
/// The system's family, as in "Linux.debian".
QString DeviceFamily();
/// The kernel's version as four numbers joined by full stops.
QString SystemVersion();
/// The computer's maker, its model, and its form ("Desktop", "Notebook", "Tablet", "Server" or "Unknown").
QString Manufacturer();
QString ModelName();
QString DeviceForm();
/// 32 bytes that stay the same on this computer, and from which its machine id cannot be worked out.
QByteArray AppSpecificMachineId();

}  // namespace SystemInfo
