// The X11 fixture's hold on the display: the connection, atoms, the windows it makes
// with the hints a test asks for, their frames as users see them, and waiting for a
// window manager to be done with them. What the fixture is told on stdin, and what it
// answers, is in x11_fixture.cpp.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace x11_fixture {

// The connection and its first screen, set once by main.
extern xcb_connection_t* c;
extern xcb_screen_t* screen;

xcb_atom_t Atom(const char* name);
// The window's ancestor that is a child of the root: its frame, under a manager.
xcb_window_t TopLevel(xcb_window_t window);
// The frame users see, as left, top, right, bottom; false if the window is gone.
bool OuterRect(xcb_window_t window, long out[4]);
// Makes and maps a window; static_gravity, cells and minimum as the "window" command
// says.
xcb_window_t Create(const std::string& title, int x, int y, int w, int h, bool static_gravity,
                    bool cells, bool minimum);
// Throws away the events that have come.
void Drain();
void Settle(const std::vector<xcb_window_t>& windows);
// XCB_NONE if there is none.
xcb_window_t FindTitled(const std::string& title);

}  // namespace x11_fixture
