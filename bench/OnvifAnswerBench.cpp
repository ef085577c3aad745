// Asks a device for its information once, and tells what the answer cost this process, as a JSON line:
//
//     {"seconds": 0.8, "pause": 0.004, "memory": 21.5, "error": "..."}
//
// the call's duration, the UI thread's longest pause (both in seconds) and the peak memory above that before the
// call, in megabytes. A call for the device's time goes first, so that what every call needs is there already.
//
//     bench_onvif_answer <device service address> <user> <password>

#include <malloc.h>

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "core/Json.h"
#include "core/Log.h"
#include "onvif/clients/DeviceClient.h"
#include "platform/Async.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Megabytes, from /proc/self/status.
double StatusFigure(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').at(0).toDouble() / 1024;
    }
    return 0;
}

/// The longest time between two turns of the event loop, which a timer looks at every 5 ms.
class PauseMeter {
public:
    PauseMeter() {
        _pulse.setTimerType(Qt::PreciseTimer);
        _pulse.callOnTimeout([this] { _dLongest = std::max(_dLongest, Now() - std::exchange(_dLast, Now())); });
        _dLast = Now();
        _pulse.start(5ms);
    }
    double Longest() const { return std::max(_dLongest, Now() - _dLast); }

private:
    QTimer _pulse;
    double _dLast = 0;
    double _dLongest = 0;
};

Task<> MeasureAsync(QString sAddress, QString sUser, QString sPassword) {
    const onvif::DeviceClient client(sAddress, sUser, sPassword, QDateTime::currentDateTimeUtc());
    co_await client.GetSystemDateAndTimeAsync();

    const double dBefore = StatusFigure("VmRSS:");
    QFile clear("/proc/self/clear_refs");  // resets the peak
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const double dStart = Now();
    const PauseMeter meter;
    co_await client.GetDeviceInformationAsync();
    Json figures{{"seconds", Now() - dStart},
                 {"pause", meter.Longest()},
                 {"memory", StatusFigure("VmHWM:") - dBefore},
                 {"error", client.sONVIFCallError().toStdString()}};
    std::puts(figures.dump().c_str());
    std::fflush(stdout);
    QCoreApplication::exit(0);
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
