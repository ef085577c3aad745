#include "cameras/device/Recordings.h"

#include <limits>

#include "cameras/device/Clients.h"
#include "core/Dialogs.h"
#include "core/Reports.h"
#include "onvif/clients/RecordingPortClient.h"
#include "onvif/clients/SearchPortClient.h"

namespace ONVIFRecordingClientUtility {

Task<std::optional<std::vector<onvif::GetRecordingsResponseItem>>> GetRecordingsAsync(std::shared_ptr<ONVIFDevice> od,
                                                                                      QString UserName,
                                                                                      QString Password, QDateTime dt) {
    try {
        const auto client = MakeClient<onvif::RecordingPortClient>(
            *RequireDevice(od), &ONVIFDevice::sRecordingServiceXAddr, UserName, Password, dt);
        if (const auto answer = co_await client.GetRecordingsAsync()) co_return answer->RecordingItem;
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception from GetRecordingsAsync():", ex);
    }
    co_return std::nullopt;
}

Task<std::optional<std::vector<onvif::GetRecordingJobsResponseItem>>> GetRecordingJobAsync(
    std::shared_ptr<ONVIFDevice> od, QString UserName, QString Password, QDateTime dt) {
    try {
        const auto client = MakeClient<onvif::RecordingPortClient>(
            *RequireDevice(od), &ONVIFDevice::sRecordingServiceXAddr, UserName, Password, dt);
        const auto answer = co_await client.GetRecordingJobsAsync();
        if (!answer) throw Error(ErrorKind::InvalidData, "The device did not list its recording jobs.");
        co_return answer->JobItem;
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception from GetRecordingJobAsync():", ex);
        co_return std::nullopt;
    }
}

}  // namespace ONVIFRecordingClientUtility

namespace ONVIFSearchClientUtility {

Task<> FindRecordings(std::shared_ptr<ONVIFDevice> od, QString UserName, QString Password, QDateTime dt) {
    try {
        const auto client = MakeClient<onvif::SearchPortClient>(*RequireDevice(od), &ONVIFDevice::sSearchServiceXAddr,
                                                                UserName, Password, dt);
        if (!co_await client.GetRecordingSummaryAsync()) {
            throw Error(ErrorKind::InvalidData, "The device gave no summary of its recordings.");
        }
        onvif::FindRecordingsRequest request;
        request.MaxMatches = std::numeric_limits<std::int32_t>::max();
        request.KeepAliveTime = "PT1M";
        co_await client.FindRecordingsAsync(request);
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync("An error occurred. Please report this. Error: " + MessageOf(ex));
        Utility::LogMessageJsonExAsynch("Exception from FindRecordings():", ex);
    }
}

}  // namespace ONVIFSearchClientUtility
