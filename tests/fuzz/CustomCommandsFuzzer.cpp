// The input is a ".cmd" file of custom commands.

#include "cameras/RecordJson.h"
#include "cameraview/commands/CustomCommands.h"
#include "core/Json.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto commands = CustomCommands::ParseCommands(
            QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        for (const CustomCommand& command : commands) CustomCommands::ValidateHTTPURL(command.sCommand);
        ToJsonBytes(Json(commands));
    } catch (const Error&) {
        // Refusing the file is fine.
    }
    return 0;
}
