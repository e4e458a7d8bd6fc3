/*
 * Gathers what the desktop states about its scale and hands it to desktopScaleOf, which makes the
 * choice. watch comes first, once the display's XFIXES event base is known, and finds the settings
 * manager's window, kept in manager_. read then asks the server afresh on each call and caches
 * nothing. changesWith tells the caller when to call read again, and moves manager_ on when the
 * selection changes hands.
 */
#include "platform/x11/x11_desktop_scale.h"

#include "app/desktop_scale.h"
#include "platform/x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// A property's bytes as they are, of any type; empty when it is not set.
std::string propertyBytes(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The window may belong to another program and vanish at any moment; the trap turns the
    // BadWindow error into an empty result instead of ending the process.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    // The length is counted in 32-bit units, so at most 262144 bytes are read.
    const int status = XGetWindowProperty(display, window, property, 0, 1 << 16, False,
                                          AnyPropertyType, &type, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    std::string bytes;
    if (status == Success && data != nullptr && format == 8) {
        bytes.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return bytes;
}

}  // namespace

// The selection's name ends in the screen number: screen 0 gives _XSETTINGS_S0. The display is
// kept by reference and must outlive this object.
X11DesktopScale::X11DesktopScale(const X11Display& x)
    : x_(x),
      selection_(x.atom(("_XSETTINGS_S" + std::to_string(DefaultScreen(x.display))).c_str())),
      settings_(x.atom("_XSETTINGS_SETTINGS")),
      resources_(XA_RESOURCE_MANAGER) {}

void X11DesktopScale::watch() {
    // Asked for before the owner is looked up, so a manager that arrives in between is still
    // announced.
    XFixesSelectSelectionInput(x_.display, x_.root, selection_,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    followManager();
}

// The manager's window announces each change of its settings as a property change.
void X11DesktopScale::followManager() {
    manager_ = XGetSelectionOwner(x_.display, selection_);
    if (manager_ != None) {
        gdk_x11_display_error_trap_push(gdk_display_get_default());
        XSelectInput(x_.display, manager_, PropertyChangeMask);
        gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    }
}

DeviceScale X11DesktopScale::read() {
    DesktopScaleFacts facts;
    const char* gdkScale = std::getenv("GDK_SCALE");
    if (gdkScale != nullptr) {
        facts.gdkScale = gdkScale;
    }
    // Without a manager the two settings keep their defaults, and the resource database is still
    // consulted.
    if (manager_ != None) {
        const XSettingsScale settings =
            xsettingsScaleOf(propertyBytes(x_.display, manager_, settings_));
        facts.windowScalingFactor = settings.windowScalingFactor;
        facts.xftDpi1024 = settings.xftDpi1024;
    }
    facts.resourceDpi = xftDpiOfResources(propertyBytes(x_.display, x_.root, resources_));
    return desktopScaleOf(facts);
}

bool X11DesktopScale::changesWith(const XEvent& event) {
    if (event.type == x_.fixesEventBase + XFixesSelectionNotify) {
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.selection != selection_) {
            return false;
        }
        // Follows first, so that a read prompted by this event already asks the new owner, or
        // none.
        followManager();
        return true;
    }
    if (event.type != PropertyNotify) {
        return false;
    }
    const XPropertyEvent& property = event.xproperty;
    return (property.window == x_.root && property.atom == resources_) ||
           (manager_ != None && property.window == manager_ && property.atom == settings_);
}
