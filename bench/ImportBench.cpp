// Imports a camera list of many new cameras into an empty list, and tells what it cost the UI thread, as a JSON line:
//
//     {"cameras": 20000, "bytes": 13000000, "seconds": 3.1, "pause": 0.05, "imported": true}
//
// the import's duration and the UI thread's longest pause, in seconds. The list is stored under the home folder, so
// run it with a home of its own.
//
//     bench_import [cameras]

#include <QCoreApplication>

#include "Measures.h"
#include "cameras/NVTInfo.h"
#include "cameras/list/Import.h"
#include "core/Log.h"
#include "platform/Async.h"

namespace {

using bench::Now;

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
    const bench::PauseMeter meter(1ms);
    const auto result = co_await IPCameraUtility::AddDeviceFromEncryptedDeviceDictionary(file, "list.config5");
    const Json figures{{"cameras", iCameras},
                       {"bytes", file.size()},
                       {"seconds", Now() - dStart},
                       {"pause", meter.Longest()},
                       {"imported", result.bSucceeded}};
    bench::Tell(figures);
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication qt(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    PCLUtility::StartLogging();
    Detach(MeasureAsync(arguments.size() > 1 ? arguments[1].toInt() : 20'000));
    return QCoreApplication::exec();
}
