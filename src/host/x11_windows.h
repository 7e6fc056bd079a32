// What the X11 enumeration tells the placement: the window that holds a client on
// the screen (its frame, found while enumerating under a window manager without
// EWMH), so that its outer rectangle can be read and kept.
#pragma once

#include <xcb/xcb.h>

namespace quindarvel::x11 {

// The frame found around the client by the last enumeration, else the client.
xcb_window_t OuterWindow(xcb_window_t client);

}  // namespace quindarvel::x11
