// The X11 desktop's top-level windows and their titles, as the enumeration reads them:
// the stack top first, each entry the client a program made, and the frame found
// around each client recorded for the rectangle reading and the placement. What is
// read is kept while the server reports it unchanged.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "host/linux/x11/x11_display.h"
#include "host/linux/x11/x11_frames.h"

namespace quindarvel::x11 {

class WindowStack {
public:
    // The top-level clients, top of the stack first; records each one's frame in
    // *frames when the stack is read afresh.
    const std::vector<xcb_window_t>& Stack(Display& d, Frames& frames);

    // The window's title as raw bytes; empty for a window without one or gone.
    const std::string& Title(Display& d, xcb_window_t window);

private:
    bool Restacked(const xcb_configure_notify_event_t& notify) const;
    std::vector<xcb_window_t> StackTopDown(Display& d, Frames& frames);
    void ForgetFraming(xcb_window_t window);
    void Forget(xcb_window_t window);
    void ForgetChangedTitles(Display& d);
    void FetchTitles(Display& d, const std::vector<xcb_window_t>& windows);

    // Titles known to be current: every window in here is watched for changes of its
    // name properties and for its destruction, and an event drops it from here.
    std::unordered_map<xcb_window_t, std::string> titles_;
    // Windows of this enumeration that were gone when their title was asked for.
    std::unordered_map<xcb_window_t, std::string> gone_;
    // The top-level windows, top first, and whether they are still so: the root is
    // watched for its children being made, destroyed, reparented, mapped, unmapped,
    // moved or restacked. A child reparented, mapped or restacked, or made where no
    // manager runs, makes the next enumeration read the stack again; one destroyed is
    // taken out of it (with the client it held); one unmapped stays in it.
    std::vector<xcb_window_t> stack_;
    bool stack_current_ = false;
    // The root's children as last read, bottom first: a child that moves without
    // changing its place among them leaves the stack as it is.
    std::vector<xcb_window_t> children_;
    // The client each root child of the last reading holds, and the other way round:
    // known until the server reports a change to either (its destruction, mapping,
    // unmapping, reparenting or WM_STATE), so a reading searches only the rest. Clients
    // are watched through their titles; root children through the root.
    std::unordered_map<xcb_window_t, xcb_window_t> client_in_, framing_child_;
    // Whether the last reading found a window manager (some window has WM_STATE).
    bool managed_ = false;
};

}  // namespace quindarvel::x11
