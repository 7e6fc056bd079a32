// The X11 host's connection to the display and the atoms it uses, interned once, with
// small helpers for replies and properties. Shared by the enumeration, the placement,
// the window states and the error dialog, which know nothing else of one another.
// When the connection is opened is the host's business (x11_host.h).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
};

// Connects to the display named by DISPLAY and interns the atoms; false, with a
// sentence for the user in *problem, when it can't be reached.
bool Open(Display& d, std::string* problem);

// Makes sure that the server has taken every request, then disconnects.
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

}  // namespace quindarvel::x11
