// The table of Linux desktops: every desktop's row, declared here and defined in its
// folder, in the order the rows are tried (a Wayland compositor before the X display
// that may stand beside it). Adding a desktop adds its row here; nothing else lists
// the desktops.
#pragma once

#include "host/linux/desktop.h"

namespace quindarvel {

namespace sway {
extern const DesktopRow kRow;  // SWAYSOCK names a socket that answers
}
namespace kwin {
extern const DesktopRow kRow;  // a Wayland session's bus has org.kde.KWin
}
namespace gnome {
extern const DesktopRow kRow;  // a Wayland session's bus has org.gnome.Shell
}
namespace wayfire {
extern const DesktopRow kRow;  // WAYFIRE_SOCKET names a socket that answers
}
namespace x11 {
extern const DesktopRow kRow;  // DISPLAY names an X display; its dialog is the error box
}

inline const DesktopRow* const kDesktops[] = {&sway::kRow, &kwin::kRow, &gnome::kRow,
                                              &wayfire::kRow, &x11::kRow};

}  // namespace quindarvel
