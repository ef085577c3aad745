// Asks a device for its information once, and tells what the answer cost this process, as a JSON line:
//
//     {"seconds": 0.8, "pause": 0.004, "memory": 21.5, "error": "..."}
//
// the call's duration, the UI thread's longest pause (both in seconds) and the peak memory above that before the
// call, in megabytes. A call for the device's time goes first, so that what every call needs is there already.
//
//     bench_onvif_answer <device service address> <user> <password>

#include <malloc.h>

#include <QCoreApplication>

#include "Measures.h"
#include "core/Log.h"
#include "onvif/clients/DeviceClient.h"
#include "platform/Async.h"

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
    // As the app has them (app/Application.cpp), since they decide what a freed buffer gives back.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
    PCLUtility::StartLogging();
    Detach(MeasureAsync(arguments[1], arguments[2], arguments[3]));
    return QCoreApplication::exec();
}
