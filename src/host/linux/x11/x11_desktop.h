// X11's row in the table of Linux desktops.
#pragma once

#include "host/linux/desktop_host.h"

namespace quindarvel::x11 {

// There when DISPLAY is set: a display it names that can't be reached is a failure.
// Shows the error box as a dialog of its own, on a connection of the box's own.
extern const DesktopRow kDesktop;

}  // namespace quindarvel::x11
