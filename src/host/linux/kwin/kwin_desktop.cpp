// KWin's row: a Wayland session whose bus has KWin's name.
#include "host/linux/kwin/kwin_desktop.h"

#include "host/linux/kwin/kwin_host.h"

namespace quindarvel::kwin {

const DesktopRow kDesktop = {"kwin",         "KDE Plasma", true,   ConnectInWaylandSession<Host>,
                             NothingMissing, nullptr,      nullptr};

}  // namespace quindarvel::kwin
