#pragma once

#include "physics/pixel_point.h"

// The foreground window as measured on the thread that decides, in physical pixels: a
// process without DPI awareness is told scaled rectangles, which at 175 % can miss a
// borderless game's by a pixel.
struct ForegroundFacts {
    // The window's own rectangle, and its client area on the screen.
    ScreenRect window;
    ScreenRect client;
    bool hasCaption = false;
    // The desktop itself: the desktop window or one of the shell's (Progman, WorkerW).
    bool isDesktop = false;
    // The overlay, or another window of Klotterin's own (its menus, boxes and dialogs).
    bool isOwn = false;
    // The window's own state says it is full screen (X11's _NET_WM_STATE_FULLSCREEN): it
    // counts on the monitor that holds its centre.
    bool statedFullScreen = false;
};

// Whether the foreground window is a full-screen program on its monitor, so that Klotterin
// steps aside there and only there: a window without a caption that covers the whole monitor,
// or one whose client area does (its caption pushed off the screen), or one whose own state says
// so, centred on the monitor. Nothing the system says
// of the whole session counts: a video full screen on one monitor leaves the others' klots be.
// The desktop and Klotterin's own windows never count (the overlay itself covers the screen).
bool coversAsFullScreen(const ForegroundFacts& foreground, const ScreenRect& monitor);
