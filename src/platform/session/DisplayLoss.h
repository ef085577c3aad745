#pragma once

#include <functional>

/// Turns the end of the X display under the app (its server ended or crashed, or the session did) into an orderly
/// end, for as long as it lives. One at a time, made on the UI thread once the application object exists.
///
/// Qt leaves no choice there: the moment its event loop finds the connection broken, it calls exit(1), which destroys
/// the statics while the stream threads, players and workers still use them; and a call of Xlib that finds it broken
/// (a title or a cursor being set) would return a request that Xlib could not give. So wherever the UI thread meets
/// the break, this stops the loop from reading the display, lets go of the native windows, calls `onLoss`, and runs
/// the event loop on without the display, never returning to the code that met the break. `onLoss` must then end the
/// process, as a termination signal's handler does, without destroying a window drawn through OpenGL or Vulkan: its
/// renderer may be a thread that met the break, and such windows are kept from every event that would wait for it. A
/// thread other than the UI thread that meets the break in a call of Xlib waits in it for good while the UI thread does
/// all that, since its caller would read a reply that never came; where the UI thread does not answer, as where it
/// already waited for that thread (a renderer to take the next frame), it is interrupted in that wait and does all
/// that from there. Where the UI thread still does not answer or the break is met where Qt gives no way on, the
/// process ends at once with EXIT_FAILURE, destroying nothing, once the count of refused log-ins has written what it
/// holds (`LogInRefusals::End`). A crash on a null address in a library once Qt's
/// connection is broken is taken for the break too: libraries that ask the display through xcb (OpenGL's client
/// library, Qt's own code) read a reply that never came, with no handler to call. A crash in the program's own code is
/// always a crash. Nothing is asked of the display here: it may have gone already.
class DisplayLoss {
public:
    explicit DisplayLoss(std::function<void()> onLoss);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
};
