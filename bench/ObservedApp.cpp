// The app as it is, telling what reaches the screen: a JSON line for each event, with its time on the monotonic clock.
//
//     {"event": "tiles"}                          the main page has drawn its tiles
//     {"event": "picture", "number": 16}          the first view has drawn a new picture, which bears this number
//     {"event": "second", "shown": [], "stall": 0}  pictures drawn so far by each view; the UI thread's longest pause,
//                                                 measured only with KESTROVE_BENCH_PAUSES=1

#include <unistd.h>

#include <cstdio>

#include <QGuiApplication>
#include <QQuickWindow>

#include "app/Application.h"
#include "app/Graphics.h"
#include "app/Pages.h"
#include "controls/VisualTree.h"
#include "core/Json.h"
#include "platform/logins/LogInRefusals.h"
#include "platform/session/TerminationSignals.h"
#include "playback/VideoSurface.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Tell(const char* event, Json members = Json::object()) {
    members["event"] = event;
    members["time"] = Now();
    std::puts(members.dump().c_str());
    std::fflush(stdout);
}

/// Reads the squares that `NUMBERED` in harness.py paints.
int NumberOn(const AVFrame& frame) {
    constexpr int kBits = 6;
    constexpr int kSide = 64;
    if (frame.width < kBits * kSide || frame.height < kSide) return 0;
    const std::uint8_t* middle = frame.data[0] + kSide / 2 * frame.linesize[0] + kSide / 2;
    int iNumber = 0;
    for (int iBit = 0; iBit < kBits; ++iBit) iNumber |= (middle[iBit * kSide] >> 7) << iBit;
    return iNumber;
}

class Observer : public QObject {
public:
    explicit Observer(QQuickWindow& window) : _window(window) {
        connect(&window, &QQuickWindow::afterAnimating, this, &Observer::BeforeFrame);
        connect(&window, &QQuickWindow::frameSwapped, this, &Observer::AfterFrame);
        _second.callOnTimeout(this, &Observer::EverySecond);
        _second.start(1s);
        // A timer every 5 ms wakes the UI thread 200 times a second, which costs it as much as a part of what is
        // measured beside it: so only where the pauses are wanted.
        _bPauses = qEnvironmentVariableIntValue("KESTROVE_BENCH_PAUSES") == 1;
        _pulse.setTimerType(Qt::PreciseTimer);
        _pulse.callOnTimeout(
            [this] { _dLongestPause = std::max(_dLongestPause, Now() - std::exchange(_dLastPulse, Now())); });
    }

private:
    void FindCanvases() {
        _canvases.clear();
        for (const auto* surface : Utility::FindElementsByTypeExhaustive<VideoSurface>(*_window.contentItem())) {
            if (auto canvas = surface->property("canvas").value<std::shared_ptr<VideoCanvas>>())
                _canvases.push_back(canvas);
        }
    }

    void BeforeFrame() {
        if (_iShown == 0) FindCanvases();
        _picture = _canvases.empty() ? nullptr : _canvases[0]->LastPicture();
    }

    void AfterFrame() {
        if (!_bTiles && _iShown == 0 && Utility::FindElementByNameExhaustive(*_window.contentItem(), "tile0")) {
            _bTiles = true;
            Tell("tiles");
        }
        if (!_picture || std::exchange(_iShown, _canvases[0]->ShownCount()) == _canvases[0]->ShownCount()) return;
        Tell("picture", {{"number", NumberOn(_picture->Frame())}});
        if (_bPauses && !_pulse.isActive()) {
            _dLastPulse = Now();
            _pulse.start(5ms);
        }
    }

    void EverySecond() {
        if (_iShown == 0) return;
        _picture.reset();
        FindCanvases();
        std::vector<std::uint64_t> shown;
        for (const auto& canvas : _canvases) shown.push_back(canvas->ShownCount());
        Json second{{"shown", shown}};
        if (_bPauses) second["stall"] = std::exchange(_dLongestPause, 0);
        Tell("second", std::move(second));
    }

    QQuickWindow& _window;
    std::vector<std::shared_ptr<VideoCanvas>> _canvases;
    PicturePtr _picture;
    std::uint64_t _iShown = 0;
    bool _bTiles = false;
    bool _bPauses = false;
    QTimer _second;
    QTimer _pulse;
    double _dLastPulse = 0;
    double _dLongestPause = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const QGuiApplication qt(argc, argv);
    Application application;
    const TerminationSignals termination([&] { application.Quit(); });
    QObject::connect(&application, &Application::ended, [] {
        LogInRefusals::End();  // exit handlers do not run
        _exit(EXIT_SUCCESS);
    });

    ChooseSceneGraph();
    Shell shell(AllPages());
    auto& window = shell.Window().QuickWindow();
    window.setGeometry(0, 0, 1920, 1080);
    Observer observer(window);
    application.EnsureFrame(shell, QGuiApplication::arguments().value(1));
    return QGuiApplication::exec();
}
