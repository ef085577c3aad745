// Imports a camera list of many new cameras into an empty list, and tells what it cost the UI thread, as a JSON line:
//
//     {"cameras": 20000, "bytes": 13000000, "seconds": 3.1, "pause": 0.05, "imported": true}
//
// the import's duration and the UI thread's longest pause, in seconds. The list is stored under the home folder, so
// run it with a home of its own.
//
//     bench_import [cameras]

#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include "cameras/NVTInfo.h"
#include "cameras/list/Import.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Async.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The longest time between two turns of the event loop, which a timer looks at every millisecond.
class PauseMeter {
public:
    PauseMeter() {
        _pulse.setTimerType(Qt::PreciseTimer);
        _pulse.callOnTimeout([this] { _dLongest = std::max(_dLongest, Now() - std::exchange(_dLast, Now())); });
        _dLast = Now();
        _pulse.start(1ms);
    }
    double Longest() const { return std::max(_dLongest, Now() - _dLast); }

private:
    QTimer _pulse;
    double _dLast = 0;
    double _dLongest = 0;
};

Task<> MeasureAsync(int iCameras) {
    DeviceDictionary::Records cameras;
    for (int i = 0; i < iCameras; ++i) {
        const QString sName = QString("Camera %1 at the gate").arg(i);
        auto camera = std::make_shared<NVTInfo>(sName, "Acme", "X1", QString("10.0.%1.%2").arg(i / 250).arg(i % 250),
                                                "admin", "pw-of-" + sName);
        camera->listCustomCommands = {{"Open the gate", "http://10.0.0.1/cgi-bin/gate?open=1"}};
        cameras.push_back(std::move(camera));
    }
    const QByteArray file = IPCameraUtility::ExportCameras(cameras);
    cameras.clear();

    const double dStart = Now();
    const PauseMeter meter;
    const auto result = co_await IPCameraUtility::AddDeviceFromEncryptedDeviceDictionary(file, "list.config5");
    const Json figures{{"cameras", iCameras},
                       {"bytes", file.size()},
                       {"seconds", Now() - dStart},
                       {"pause", meter.Longest()},
                       {"imported", result.bSucceeded}};
    std::puts(figures.dump().c_str());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication qt(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    PCLUtility::StartLogging();
    Detach(MeasureAsync(arguments.size() > 1 ? arguments[1].toInt() : 20'000));
    return QCoreApplication::exec();
}
