// sway's row in the table of Linux desktops.
#pragma once

#include "host/linux/desktop_host.h"

namespace quindarvel::sway {

// There when SWAYSOCK names a socket that takes a connection; no error box of its own.
extern const DesktopRow kDesktop;

}  // namespace quindarvel::sway
