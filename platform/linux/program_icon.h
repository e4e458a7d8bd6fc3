#pragma once

// The program's own icon, from the resources built into it, for what the desktop shows of
// the program whether or not its icon is installed in a theme.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

// The large icon scaled to `size` pixels square; null when it cannot be decoded. The caller
// owns the reference.
GdkPixbuf* programIcon(int size);
// Writes the large icon as a PNG file at `path`, making its folder (the user's own) first;
// false when that failed.
bool writeProgramIcon(const std::string& path);
