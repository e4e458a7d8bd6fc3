#pragma once

// The short notes the tray icon shows, which go by themselves (a balloon on Windows, a desktop
// notification on Linux): the texts are the same on every system.

struct Notice {
    const wchar_t* title;
    const wchar_t* text;
};

// A start that found no save file: what the program is and how it is commanded and ended.
// Lines are broken by hand, as some systems show a note on one line however long.
inline constexpr Notice FIRST_START_NOTICE{
    L"Klotterin",
    L"Toy bricks on your desktop: drag them with the left button,\n"
    L"split a row off with the right.\n"
    L"The tray icon has the menu; Esc ends Klotterin and keeps your klots."};

// A second start, which ends at once: the copy that runs says it is there.
inline constexpr Notice ALREADY_RUNNING_NOTICE{
    L"Klotterin", L"Klotterin is already running.\nIts menu is on the tray icon; Esc ends it."};
