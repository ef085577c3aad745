#include "platform/SystemInfo.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSysInfo>
#include <QVersionNumber>

namespace {

QByteArray ReadLine(const QString& sPath) {
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
}

QString Dmi(const QString& sName) {
    return QString::fromUtf8(ReadLine("/sys/class/dmi/id/" + sName));
}

}  // namespace

QString SystemInfo::Architecture() {
    static const QHash<QString, QString> names{{"x86_64", "X64"}, {"i386", "X86"}, {"arm64", "Arm64"}, {"arm", "Arm"}};
    return names.value(QSysInfo::buildCpuArchitecture(), QSysInfo::buildCpuArchitecture());
}

QString SystemInfo::DeviceFamily() {
    return "Linux." + QSysInfo::productType();
}

QString SystemInfo::SystemVersion() {
    const QVersionNumber version = QVersionNumber::fromString(QSysInfo::kernelVersion());
    return QVersionNumber({version.segmentAt(0), version.segmentAt(1), version.segmentAt(2), version.segmentAt(3)})
        .toString();
}

QString SystemInfo::Manufacturer() {
    return Dmi("sys_vendor");
}

QString SystemInfo::ModelName() {
    return Dmi("product_name");
}

QString SystemInfo::DeviceForm() {
    // The chassis types of SMBIOS.
    static const std::pair<const char*, QList<int>> forms[] = {{"Desktop", {3, 4, 5, 6, 7, 13, 15, 16, 35, 36}},
                                                               {"Notebook", {8, 9, 10, 14, 31}},
                                                               {"Tablet", {11, 30, 32}},
                                                               {"Server", {17, 23, 25, 28}}};
    const int iChassis = Dmi("chassis_type").toInt();
    for (const auto& [sForm, chassisTypes] : forms) {
        if (chassisTypes.contains(iChassis)) {
            return sForm;
        }
    }
    return "Unknown";
}

QByteArray SystemInfo::AppSpecificMachineId() {
    QByteArray id = ReadLine("/etc/machine-id");
    if (id.isEmpty()) {
        id = QSysInfo::machineUniqueId() + QSysInfo::machineHostName().toUtf8();
    }
    return QMessageAuthenticationCode::hash("Kestrove hardware identifier", id, QCryptographicHash::Sha256);
}
