// Plays an MJPEG stream without showing it, and tells what that cost the UI thread, as a JSON line:
//
//     {"seconds": 20, "pictures": 240, "mbits": 900, "ui": 0.04, "process": 0.6, "pause": 0.01}
//
// the pictures decoded, the data rate, the CPU time of the UI thread and of the whole process as shares of the time
// that passed, and the UI thread's longest pause in seconds.
//
//     bench_mjpeg ADDRESS SECONDS

#include <time.h>

#include <QCoreApplication>

#include "Measures.h"
#include "platform/Async.h"
#include "streaming/mjpeg/MJPEGDecoder.h"

namespace {

/// CPU seconds of this thread, or of the whole process.
double CpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Task<> MeasureAsync(QUrl url, int iSeconds) {
    MJPEGDecoder decoder;
    decoder.StreamingUri = url;
    decoder.StartDecoding();
    co_await Delay(2s);  // the connection made

    const bench::PauseMeter meter(1ms);
    const double dStart = bench::Now();
    const double dBusyBefore = CpuSeconds();
    const double dProcessBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const std::int64_t iBefore = decoder.iFrameCount;
    co_await Delay(std::chrono::seconds(iSeconds));
    const double dSeconds = bench::Now() - dStart;
    const Json figures{{"seconds", dSeconds},
                       {"pictures", decoder.iFrameCount - iBefore},
                       {"mbits", decoder.fDataRateMbits},
                       {"ui", (CpuSeconds() - dBusyBefore) / dSeconds},
                       {"process", (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - dProcessBefore) / dSeconds},
                       {"pause", meter.Longest()}};
    decoder.Dispose();
    bench::Tell(figures);
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication qt(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    Detach(MeasureAsync(QUrl(arguments.value(1)), arguments.size() > 2 ? arguments[2].toInt() : 20));
    return QCoreApplication::exec();
}
