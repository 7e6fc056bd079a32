// What the X11 enumeration tells the placement: the root child that holds a client on
// the screen (its frame, under a window manager that reparents), found while the
// stack is read, so that the frame's size can be watched while a placement is made.
#pragma once

#include <xcb/xcb.h>

namespace quindarvel::x11 {

// The frame found around the client by the last enumeration, else the client.
xcb_window_t OuterWindow(xcb_window_t client);

}  // namespace quindarvel::x11
