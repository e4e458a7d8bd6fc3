#pragma once

// The pointer on the overlay and Esc on the whole display.

#include <vector>

class Scene;
class X11Overlay;
struct X11Display;
// Xlib's event, declared here without Xlib's macros, which clash with the core's names.
union _XEvent;

class X11Input {
public:
    X11Input(const X11Display& x, Scene& scene, const X11Overlay& overlay);

    // The overlay's input shape sends only presses on what is drawn; the press's implicit
    // grab keeps the pointer until the release. Positions are the overlay's device pixels,
    // handed on as the logical pixels they show.
    void takeOverlayEvent(const _XEvent& event);
    // Esc (without Ctrl, Shift, Alt or Super) is taken on the whole display while grabbed.
    void grabEscape(bool grab);
    // A key press.
    bool isEscape(const _XEvent& event) const;

    // Keys and buttons seen on the whole display, whoever holds the keyboard: from a tray
    // host's own menu, which takes the keyboard from the grab of Esc, to the first press there
    // other than an arrow or a modifier (a button, Return: closed or chosen).
    void watchPastGrabs();
    // An event of that watch: true for Esc, which it ends too.
    bool takeWatchedEscape(const _XEvent& event);

private:
    unsigned numLockMask() const;
    std::vector<unsigned> lockCombinations() const;

    void selectRawEvents(bool on);
    bool modifiersHeld() const;

    const X11Display& x_;
    Scene& scene_;
    const X11Overlay& overlay_;
    bool escapeGrabbed_ = false;
    int inputOpcode_ = -1;
    bool watching_ = false;
};
