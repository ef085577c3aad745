/*
 * Answers questions about a computer by asking a DeviceEnumerator, by default one fed from
 * SystemInfo. Manufacturer, model and category each open the root container for a single key, and
 * a missing value becomes an exception. The version is instead a vote among the drivers of the
 * devices found, and a failure there becomes an empty string.
 */
#include "extras/system/WindowsStoreSystemInfo.h"

#include "platform/Error.h"
#include "platform/SystemInfo.h"

using namespace WindowsStoreSystemInfo;

namespace {

// Finds no devices, so GetWindowsVersionAsync gives an empty string with this enumerator.
class DmiEnumerator final : public DeviceEnumerator {
    Task<std::vector<Properties>> FindDevicesAsync(QString, QStringList) const override {
        co_return std::vector<Properties>();
    }

    Task<Properties> OpenContainerAsync(QString sIdentifier, QStringList keys) const override {
        if (sIdentifier != RootContainer) throw Error(ErrorKind::NotFound, "No such device container: " + sIdentifier);
        Properties properties{{ManufacturerKey, SystemInfo::Manufacturer()},
                              {ModelNameKey, SystemInfo::ModelName()},
                              {DisplayPrimaryCategoryKey, SystemInfo::DeviceForm()}};
        // An empty fact is left out rather than returned blank; RootPropertyAsync relies on that
        // to tell that the computer has no such property.
        std::erase_if(properties,
                      [&](const auto& entry) { return entry.second.isEmpty() || !keys.contains(entry.first); });
        co_return properties;
    }
};

Task<QString> RootPropertyAsync(Devices devices, QString sKey) {
    const auto properties = co_await devices->OpenContainerAsync(RootContainer, {sKey});
    if (!properties.contains(sKey)) throw Error(ErrorKind::NotFound, "The computer has no property " + sKey);
    co_return properties.at(sKey);
}

}  // namespace

std::shared_ptr<const DeviceEnumerator> DeviceEnumerator::OfThisComputer() {
    return std::make_shared<DmiEnumerator>();
}

Task<QString> WindowsStoreSystemInfo::GetWindowsVersionAsync(Devices devices) {
    // Keeps duplicates, because their number is the vote: 10.0, 6.1, 10.0 gives 10.0.
    QStringList versions;
    try {
        const auto found =
            co_await devices->FindDevicesAsync(RootContainerQuery, {DeviceDriverVersionKey, DeviceDriverProviderKey});
        for (const auto& device : found) {
            const auto sVersion = GetValueOrDefault(device, DeviceDriverVersionKey);
            if (GetValueOrDefault(device, DeviceDriverProviderKey) != "Microsoft" || sVersion.isNull()) continue;
            if (sVersion.count('.') < 2) co_return QString();
            versions << sVersion.section('.', 0, 1);
        }
    } catch (const std::exception&) {
        co_return QString();
    }
    // Of equally common versions, this takes the first.
    co_return versions.isEmpty() ? QString()
                                 : std::ranges::max(versions, {}, [&](const QString& s) { return versions.count(s); });
}

Task<QString> WindowsStoreSystemInfo::GetDeviceManufacturerAsync(Devices devices) {
    return RootPropertyAsync(std::move(devices), ManufacturerKey);
}

Task<QString> WindowsStoreSystemInfo::GetDeviceModelAsync(Devices devices) {
    return RootPropertyAsync(std::move(devices), ModelNameKey);
}

Task<QString> WindowsStoreSystemInfo::GetDeviceCategoryAsync(Devices devices) {
    return RootPropertyAsync(std::move(devices), DisplayPrimaryCategoryKey);
}

QString WindowsStoreSystemInfo::FormatForUserAgent(std::uint16_t wProcessorArchitecture) {
    switch (wProcessorArchitecture) {
        case 5: return "ARM";
        case 9: return "x64";
        default: return "";
    }
}
