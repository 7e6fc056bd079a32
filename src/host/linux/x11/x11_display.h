// X11's connection to the display and the atoms it uses, interned once, with
// small helpers for replies and properties. Shared by the enumeration, the placement,
// the window states and the error dialog, which know nothing else of one another.
// When the connection is opened is the desktop's business (x11_desktop.h).
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/linux/desktop.h"
#include "host/linux/x11/x11_request.h"

namespace quindarvel::x11 {

enum AtomIndex {
    kSupportingWmCheck,
    kClientList,
    kNetWmName,
    kFrameExtents,
    kMoveResizeWindow,
    kWmState,
    kWmProtocols,
    kWmDeleteWindow,
    kUtf8String,
    kWindowType,
    kWindowTypeDialog,
    kNetWmState,
    kNetWmStateHidden,
    kNetWmStateMaximizedVert,
    kNetWmStateMaximizedHorz,
    kNetWmStateFullscreen,
    kNetSupported,
    kI3FloatingWindow,
    kAtomCount
};

struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t atoms[kAtomCount] = {};
    // An EWMH window manager runs: placements go through it, and it reports the
    // frame extents of its clients.
    bool ewmh = false;
    // It lists EWMH move-resize requests among what it supports (pekwm doesn't, and
    // leaves them undone; icewm and fluxbox list them and still do).
    bool moveresize = false;
    // The manager lays out every window it doesn't float (i3, which marks a floating
    // one with I3_FLOATING_WINDOW), and alone places it.
    bool tiling = false;
};

// The X server is given kPatience (desktop.h) to set up a connection and to answer each
// request: X itself waits for ever, and a server stopped or lost must not hold the run.

// A connection to the display DISPLAY names, as xcb_connect makes it (one with an error
// where nothing listens there); raises an EInOutError when the server doesn't set it up
// within kPatience.
xcb_connection_t* Connect(int* screen_number);

// The reply to the request with this sequence number (a cookie's), once the server has
// sent it; nullptr where it answered with an error (a window gone). Raises an
// EInOutError when the server doesn't answer within kPatience, or the connection
// breaks.
void* AwaitReply(xcb_connection_t* c, unsigned int sequence);

template <typename Reply, typename Cookie>
Reply* Await(xcb_connection_t* c, Cookie cookie) {
    return static_cast<Reply*>(AwaitReply(c, cookie.sequence));
}

// Whether the X server failed to answer in time earlier in the run: then nothing more
// is asked of it (the error dialog would wait as long again for nothing).
bool ServerUnanswered();

// Connects to the display named by DISPLAY and interns the atoms; false, with a
// sentence for the user in *problem, when it can't be reached. Raises, as Connect and
// AwaitReply do, when it doesn't answer.
bool Open(Display& d, std::string* problem);

// Makes sure that the server has taken every request, then disconnects; never raises,
// and waits no longer than kPatience.
void Close(Display& d);

// A reply that XCB allocated, freed with it.
template <typename Reply>
struct Owned {
    Reply* reply;
    explicit Owned(Reply* r) : reply(r) {}
    ~Owned() { std::free(reply); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

xcb_get_property_cookie_t AskProperty(Display& d, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, std::uint32_t longs);

// A property's value as bytes; empty when it is missing.
std::string PropertyBytes(xcb_get_property_reply_t* reply);

// A property's value as a list of windows (format 32); empty when it is missing.
std::vector<xcb_window_t> PropertyWindows(xcb_get_property_reply_t* reply);

// A WM_NORMAL_HINTS value as the sizes its program states; none when it is missing.
SizeHints PropertySizeHints(xcb_get_property_reply_t* reply);

}  // namespace quindarvel::x11
