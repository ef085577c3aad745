#include "cameraview/viewing/VideoInformation.h"

#include "cameras/NVTInfo.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "streaming/VideoDecoder.h"

namespace {
constexpr auto kInterval = 2000ms;
}

VideoInformation::VideoInformation(std::shared_ptr<ViewState> state) : ViewPart(std::move(state)) {
    _timer.callOnTimeout(this, [this] {
        try {
            ShowVideoInfo();
        } catch (const std::exception& ex) {
            PCLUtility::AddLog("Exception in ShowVideoInfo():" + MessageOf(ex));
        }
    });
}

void VideoInformation::SetShowVideoInfo(bool bShow) {
    if (!Set(_bShowVideoInfo, bShow)) return;
    if (!bShow) return _timer.stop();
    ShowWaiting();
    _timer.start(Scaled(kInterval));
}

void VideoInformation::ShowWaiting() {
    Set(_sVideoInfo, XRUtils::GetString("retrieving_video_information_"));
}

void VideoInformation::ShowVideoInfo() {
    const auto camera = _state->ni();
    if (!camera || _state->bDisposed.IsCancelled()) return;

    QStringList lines{"NVT Name: " + camera->sName, "Type: " + ToString(camera->mvtTye)};
    if (camera->mvtTye == NVTType::ONVIF) {
        lines << "Make: " + camera->sMake + "\tModel: " + camera->sModel
              << "Media Profile: " + _state->si()->sProfileToken;
    } else if (!ParseNVTType(ToString(camera->mvtTye))) {
        Utility::LogMessageJsonAsync("Unhandled NVTType: " + ToString(camera->mvtTye));
    }
    lines << (_state->decoder ? _state->decoder->VideoInfo() : "Video streaming has not been initialized.")
          << sMemoryStatus;
    Set(_sVideoInfo, lines.join(NL).trimmed());
}
