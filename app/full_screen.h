#pragma once

#include "physics/pixel_point.h"

// What the shell reports of the user's attention (SHQueryUserNotificationState on Windows):
// free for a toy, or taken by a full-screen program, an exclusive Direct3D full screen or
// the presentation settings.
enum class ShellAttention { Free, Busy, Direct3DFullScreen, Presentation };

// The foreground window as the shell sees it, and what the shell reports.
struct ForegroundFacts {
    // The window's rectangle in screen pixels.
    ScreenRect window;
    bool hasCaption = false;
    // The desktop itself: the desktop window or one of the shell's (Progman, WorkerW).
    bool isDesktop = false;
    // The overlay, or another window of Klotterin's own (its menus, boxes and dialogs).
    bool isOwn = false;
    ShellAttention shell = ShellAttention::Free;
};

// Whether the foreground belongs to a full-screen program on the monitor, so that Klotterin
// steps aside: a window without a caption that covers the whole monitor, or, while the
// window lies mostly on the monitor, a shell that says a full-screen program runs; the
// presentation settings wherever the window is. The desktop and Klotterin's own windows never
// count, whatever the shell says (the overlay itself covers the screen).
bool coversAsFullScreen(const ForegroundFacts& foreground, const ScreenRect& monitor);
