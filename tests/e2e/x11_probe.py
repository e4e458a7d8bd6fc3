#!/usr/bin/python3
"""Plain X windows for the native program's end-to-end tests; each names itself after what
it has seen, so a test waits on its name.

    x11_probe.py target X Y W H   a window that takes the keyboard focus and counts the
                                  presses and the Esc keys it gets: "probe target PRESSES ESCS";
                                  its _PROBE_PRESS holds the last press's X, Y in the window
    x11_probe.py popup X Y W H    the same without the window manager (override-redirect),
                                  as menus and notifications are mapped over everything
    x11_probe.py full-screen [X Y W H]   the same over the whole screen (or the rectangle
                                  of one monitor), marked full screen and made the active
                                  window; q closes it and clears the active window
    x11_probe.py dock X Y W H     a dock along the screen's bottom edge that keeps its rows
                                  (_NET_WM_STRUT_PARTIAL) and never takes the focus
"""

import sys

from Xlib import X, Xatom, display

PROBE_COLOUR = 0x28C8C8  # (40, 200, 200)


def main():
    mode = sys.argv[1]
    d = display.Display()
    screen = d.screen()
    root = screen.root
    if mode == "full-screen" and len(sys.argv) == 2:
        x, y, width, height = 0, 0, screen.width_in_pixels, screen.height_in_pixels
    else:
        x, y, width, height = map(int, sys.argv[2:6])
    window = root.create_window(
        x, y, width, height, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
        background_pixel=PROBE_COLOUR, override_redirect=mode == "popup",
        event_mask=X.ButtonPressMask | X.KeyPressMask | X.ExposureMask | X.StructureNotifyMask)
    # Where the window manager is told, it is taken as placed.
    window.set_wm_normal_hints(flags=1 | 4 | 8, x=x, y=y, width=width, height=height,
                               min_width=width, min_height=height)
    active = d.intern_atom("_NET_ACTIVE_WINDOW")
    press_atom = d.intern_atom("_PROBE_PRESS")
    if mode == "full-screen":
        window.change_property(d.intern_atom("_NET_WM_STATE"), Xatom.ATOM, 32,
                               [d.intern_atom("_NET_WM_STATE_FULLSCREEN")])
    if mode == "dock":
        window.change_property(d.intern_atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                               [d.intern_atom("_NET_WM_WINDOW_TYPE_DOCK")])
        # Bottom rows kept, and the first and last pixel of the bottom edge's span.
        window.change_property(d.intern_atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                               [0, 0, 0, screen.height_in_pixels - y] + [0] * 6 +
                               [x, x + width - 1])
    presses = keys = 0
    escape = d.keysym_to_keycode(0xFF1B)

    def name():
        window.set_wm_name(f"probe {mode} {presses} {keys}")
        d.flush()

    name()
    window.map()
    while True:
        event = d.next_event()
        if event.type == X.MapNotify and mode == "dock":
            name()
        elif event.type == X.MapNotify:
            window.configure(x=x, y=y, stack_mode=X.Above)
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            if mode == "full-screen":
                root.change_property(active, Xatom.WINDOW, 32, [window.id])
            name()
        elif event.type == X.ButtonPress:
            presses += 1
            # Set before the name that a test waits on, so the two are seen together.
            window.change_property(press_atom, Xatom.CARDINAL, 32, [event.event_x, event.event_y])
            name()
        elif event.type == X.KeyPress:
            if mode == "full-screen" and d.keycode_to_keysym(event.detail, 0) == ord("q"):
                root.change_property(active, Xatom.WINDOW, 32, [X.NONE])
                window.destroy()
                d.sync()
                return 0
            if event.detail == escape:
                keys += 1
                name()


if __name__ == "__main__":
    sys.exit(main())
