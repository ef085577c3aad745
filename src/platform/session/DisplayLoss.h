#pragma once

#include <functional>

/// Turns the end of the X display under the app (its server ended or crashed, or the session did) into an orderly
/// end, for as long as it lives. One at a time, made on the UI thread once the application object exists.
///
/// Qt leaves no choice there: the moment its event loop finds the connection broken, it calls exit(1), which destroys
/// the statics while the stream threads, players and workers still use them. So at that moment, on the UI thread,
/// this stops the loop from reading the display, lets go of the native windows, calls `onLoss`, and runs the event
/// loop on without the display. `onLoss` must then end the process, as a termination signal's handler does: the call
/// never returns. A call of Xlib on the UI thread that meets the break first fails and returns, and the loop then comes
/// to the same end. Where the loop cannot go on (the break is found elsewhere than in Qt's event source of the display,
/// or by a call of Xlib on another thread), the process ends at once with EXIT_FAILURE, destroying nothing.
class DisplayLoss {
public:
    explicit DisplayLoss(std::function<void()> onLoss);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
};
