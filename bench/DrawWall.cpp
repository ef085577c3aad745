// What showing video costs over decoding it, without any network: a wall of players that all play one file.
//
//     bench_draw_wall FILE.mp4 SIDE SECONDS
//
// It runs two seconds longer, to warm up. Compare the CPU figure with `ffmpeg -re -threads 1 -i FILE.mp4 -f null -`
// run SIDE x SIDE times.

#include <sys/resource.h>

#include <cstdio>

#include <QGuiApplication>
#include <QQuickWindow>

#include "playback/MediaFilePlayer.h"
#include "playback/VideoSurface.h"

int main(int argc, char** argv) {
    const QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    const int iSide = arguments.value(2).toInt();
    const int iSeconds = arguments.value(3).toInt();
    if (iSide < 1 || iSeconds < 1) {
        std::fputs("Usage: bench_draw_wall FILE.mp4 SIDE SECONDS\n", stderr);
        return EXIT_FAILURE;
    }

    QQuickWindow window;
    window.resize(1920, 1080);
    const QSize cell = window.size() / iSide;
    std::vector<std::shared_ptr<VideoCanvas>> canvases;
    std::vector<std::unique_ptr<MediaFilePlayer>> players;
    for (int i = 0; i < iSide * iSide; ++i) {
        auto* surface = new VideoSurface(window.contentItem());
        surface->setPosition(QPoint(i % iSide * cell.width(), i / iSide * cell.height()));
        surface->setSize(cell);
        surface->SetCanvas(canvases.emplace_back(std::make_shared<VideoCanvas>()));
        players.push_back(std::make_unique<MediaFilePlayer>(arguments[1], canvases.back()));
    }
    window.show();

    constexpr std::chrono::seconds kWarmUp{2};
    std::map<const VideoCanvas*, std::uint64_t> shownAtStart;
    QTimer::singleShot(kWarmUp, Qt::PreciseTimer, [&] {
        for (const auto& canvas : canvases) shownAtStart[canvas.get()] = canvas->ShownCount();
    });
    QTimer::singleShot(kWarmUp + std::chrono::seconds(iSeconds), Qt::PreciseTimer, &QGuiApplication::quit);
    QGuiApplication::exec();

    double dSlowest = INFINITY;
    for (const auto& [canvas, iShown] : shownAtStart) {
        dSlowest = std::min(dSlowest, double(canvas->ShownCount() - iShown) / iSeconds);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval time) { return time.tv_sec + time.tv_usec / 1e6; };
    std::printf("CPU %.2f s, peak memory %ld MB, slowest cell %.1f pictures a second\n",
                seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss / 1024, dSlowest);
}
