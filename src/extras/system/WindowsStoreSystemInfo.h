#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QStringList>

#include "platform/Task.h"

/// Lists a computer's devices with named properties.
class DeviceEnumerator {
public:
    using Properties = std::map<QString, QString>;

    /// This computer: maker, model and category from DMI. Its devices name no driver provider or version.
    static std::shared_ptr<const DeviceEnumerator> OfThisComputer();

    virtual ~DeviceEnumerator() = default;
    virtual Task<std::vector<Properties>> FindDevicesAsync(QString sFilter, QStringList keys) const = 0;
    virtual Task<Properties> OpenContainerAsync(QString sIdentifier, QStringList keys) const = 0;
};

/// Facts about a computer, read from its devices.
namespace WindowsStoreSystemInfo {

inline constexpr auto ModelNameKey = "System.Devices.ModelName";
inline constexpr auto ManufacturerKey = "System.Devices.Manufacturer";
inline constexpr auto DisplayPrimaryCategoryKey = "{78C34FC8-104A-4ACA-9EA4-524D52996E57},97";
inline constexpr auto DeviceDriverKey = "{A8B865DD-2E3D-4094-AD97-E593A70C75D6}";
inline constexpr auto DeviceDriverVersionKey = "{A8B865DD-2E3D-4094-AD97-E593A70C75D6},3";
inline constexpr auto DeviceDriverProviderKey = "{A8B865DD-2E3D-4094-AD97-E593A70C75D6},9";
/// The container that stands for the computer itself.
inline constexpr auto RootContainer = "{00000000-0000-0000-FFFF-FFFFFFFFFFFF}";
inline constexpr auto RootContainerQuery = R"(System.Devices.ContainerId:="{00000000-0000-0000-FFFF-FFFFFFFFFFFF}")";

using Devices = std::shared_ptr<const DeviceEnumerator>;

/// The "major.minor" that most of Microsoft's drivers carry. Empty when there is none, and after any failure.
Task<QString> GetWindowsVersionAsync(Devices devices = DeviceEnumerator::OfThisComputer());

/// These throw when the computer does not tell.
Task<QString> GetDeviceManufacturerAsync(Devices devices = DeviceEnumerator::OfThisComputer());
Task<QString> GetDeviceModelAsync(Devices devices = DeviceEnumerator::OfThisComputer());
Task<QString> GetDeviceCategoryAsync(Devices devices = DeviceEnumerator::OfThisComputer());

/// "ARM", "x64" or nothing for a processor architecture's code.
QString FormatForUserAgent(std::uint16_t wProcessorArchitecture);

template <typename Map>
typename Map::mapped_type GetValueOrDefault(const Map& map, const typename Map::key_type& key) {
    const auto found = map.find(key);
    return found == map.end() ? typename Map::mapped_type{} : found->second;
}

}  // namespace WindowsStoreSystemInfo
