#pragma once

/// Draws with the software scene graph where OpenGL would be emulated, which costs video more than twice the CPU.
/// QT_QUICK_BACKEND overrules this. Call it before the first window is made. Where it can, it asks the graphics
/// devices, and not the display's server, which may go while it is asked.
void ChooseSceneGraph();
