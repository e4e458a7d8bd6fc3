#pragma once

// The tray's indicator: libayatana-appindicator's, with a fallback icon of its own for trays
// that take no StatusNotifierItem. The library's fallback names its GtkStatusIcon after the
// icon is shown, which GTK 3.24 does by unrealizing it with a resize still pending: the next
// resize by the tray (tint2's, at every start) thaws a window never frozen, a Gdk-CRITICAL.
// This one leaves the icon unnamed, the name being only a tray's sorting key.

#include <libayatana-appindicator/app-indicator.h>

// An indicator of the application-status category with the icon (a file, or a theme's name);
// its menu pops up from the fallback icon on either button.
AppIndicator* newTrayIndicator(const char* id, const char* icon);
