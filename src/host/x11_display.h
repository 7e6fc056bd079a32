// The X11 host's connection to the display: opened on the first window operation,
// never before, so a run without a configuration file touches no display; the atoms
// the host uses, interned once; and small helpers for replies and properties. Shared
// by the enumeration, the placement and the error dialog, which know nothing else of
// one another, and by the window states that the check program asks for.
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
};

// The display of this run; when it can't be reached, nullptr, or, when required, a
// Failure of kind EInOutError that says why.
Display* Connect(bool required);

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
