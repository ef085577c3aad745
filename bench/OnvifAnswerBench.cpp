// Asks a device for its information once, and tells what the answer cost this process, as a JSON line:
//
//     {"seconds": 0.8, "pause": 0.004, "memory": 21.5, "error": "..."}
//
// the call's duration, the UI thread's longest pause (both in seconds) and the peak memory above that before the
// call, in megabytes. A call for the device's time goes first, so that what every call needs is there already.
//
//     bench_onvif_answer <device service address> <user> <password>

#include <QCoreApplication>

#include "Measures.h"
#include "core/Log.h"
#include "onvif/clients/DeviceClient.h"
#include "platform/Async.h"
#include "platform/Memory.h"

namespace {

using bench::Now;
using bench::StatusFigure;

Task<> MeasureAsync(QString sAddress, QString sUser, QString sPassword) {
    const onvif::DeviceClient client(sAddress, sUser, sPassword, QDateTime::currentDateTimeUtc());
    co_await client.GetSystemDateAndTimeAsync();

    const double dBefore = StatusFigure("VmRSS:");
    bench::ResetPeakMemory();
    const double dStart = Now();
    const bench::PauseMeter meter(5ms);
    co_await client.GetDeviceInformationAsync();
    Json figures{{"seconds", Now() - dStart},
                 {"pause", meter.Longest()},
                 {"memory", StatusFigure("VmHWM:") - dBefore},
                 {"error", client.sONVIFCallError().toStdString()}};
    bench::Tell(figures);
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication qt(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("bench_onvif_answer <device service address> <user> <password>\n", stderr);
        return 2;
    }
    KeepHeapsCompact();  // as the app does, since it decides what a freed buffer gives back
    PCLUtility::StartLogging();
    Detach(MeasureAsync(arguments[1], arguments[2], arguments[3]));
    return QCoreApplication::exec();
}
