// The X11 host's rectangles and placements. A window's outer rectangle is the frame
// users see: its own rectangle, border included, grown by the frame extents a window
// manager announces (_NET_FRAME_EXTENTS), whether or not it framed the window; where
// none are announced, the frame the manager put it in; unframed, the window itself.
// Frame windows may hold invisible borders for resizing (metacity and its kin) or lack
// what a compositor draws (enlightenment), so the extents come first. A placement
// gives the client the outer size less its decorations and puts the outer top-left
// corner where asked. Under a window manager it is an EWMH move-resize request or,
// for a manager that ignores those, a configure request, which every manager takes;
// its result is read back and corrected once, since managers differ in where they
// put a frame for a requested position. With no manager, the window is configured
// directly.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "host/window_operations.h"
#include "host/x11_display.h"
#include "host/x11_windows.h"

namespace quindarvel {
namespace x11 {
namespace {

// What GetWindowRect learnt of a window, kept for the SetWindowPos that follows it for
// the same window: the rules always read a window's rectangle right before placing
// it, and the placement must take off exactly what the reading added.
struct Known {
    xcb_window_t outer = XCB_NONE;  // the frame, or the window itself
    WindowRect rect;                // the outer rectangle read: the frame users see
    std::int32_t deco_width = 0;    // the outer size less the client's own size
    std::int32_t deco_height = 0;
    // The frame window's size less the client's own: what the frame measures once the
    // manager has given the client a size (with the invisible borders some keep).
    std::int32_t frame_width = 0, frame_height = 0;
    // Where the manager announces what it draws around the client (_NET_FRAME_EXTENTS),
    // the outer rectangle is the client's own, border included, grown by that, and these
    // are its left and top parts; else the outer rectangle is the frame window's.
    bool from_extents = false;
    std::int32_t extents_left = 0, extents_top = 0;
};
std::unordered_map<xcb_window_t, Known> known;

std::int32_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

struct Outer {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool ok = false;
};

// A window's outer rectangle in root coordinates, border included.
Outer ReadOuter(Display& d, xcb_window_t window) {
    xcb_connection_t* c = d.connection;
    auto translate = xcb_translate_coordinates(c, window, d.root, 0, 0);
    auto geometry = xcb_get_geometry(c, window);
    Owned position(xcb_translate_coordinates_reply(c, translate, nullptr));
    Owned size(xcb_get_geometry_reply(c, geometry, nullptr));
    if (!position || !size) return {};
    const std::int32_t b = size->border_width;
    return {position->dst_x - b, position->dst_y - b, size->width + 2 * b, size->height + 2 * b,
            true};
}

// Where a manager put a frame, for a requested position, differs from that position
// by an offset of its own (its border, the title bar, the client's gravity); the
// offset of the last placement is the first guess for the next.
struct Offset {
    std::int32_t x = 0, y = 0;
} last_offset;

// Until a placement has landed exactly, the manager is given up to five seconds to
// do a request, so that its offset is learnt even when it is slow; after that, up
// to a second. A manager that once took longer (openbox with a thousand windows
// takes most of a second) is not waited on again in the run: its requests are made,
// and it does them in its own time, with the offset learnt so far.
bool offset_confirmed = false;
bool slow_manager = false;
// Whether the manager ignored an EWMH move-resize request (icewm and fluxbox do):
// from then on the run asks it with configure requests, which every manager takes
// but some (openbox with many windows) take far longer over.
bool moveresize_ignored = false;

// Waits, for a while, for the manager to have handled a configure request for
// a client: it then sends the client a ConfigureNotify, real or synthetic. A second
// connection of the run's own watches for it, so that the events of the first are
// left to their readers.
class ManagerWatch {
public:
    // Starts watching the client; what was seen before doesn't count.
    void Watch(xcb_window_t client) {
        if (connection_ == nullptr) connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        client_ = client;
        const std::uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_change_window_attributes(connection_, client, XCB_CW_EVENT_MASK, mask);
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        gone_ = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            gone_ = gone_ || Gone(event);
            std::free(event);
        }
    }

    enum class Outcome { kDone, kResized, kGone, kTimedOut };

    // Whether the manager answered and the frame took the outer size asked for (a
    // manager may size the client before it moves the frame) within the time given;
    // or answered and then, for a while, did nothing more, leaving the frame at a size
    // of its own (a terminal's character cells, a minimum size, a tiling layout); or
    // the window went away first.
    Outcome Wait(xcb_window_t frame, std::int32_t outer_width, std::int32_t outer_height,
                 std::int32_t frame_width, std::int32_t frame_height,
                 std::chrono::milliseconds patience) {
        if (xcb_connection_has_error(connection_)) return Outcome::kTimedOut;
        if (gone_) return Outcome::kGone;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        bool answered = false;
        auto last_answer = std::chrono::steady_clock::now();
        std::int32_t granted_width = 0, granted_height = 0;  // the client's, as answered
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto* notify = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                    notify->window == client_) {
                    answered = true;
                    last_answer = std::chrono::steady_clock::now();
                    granted_width = notify->width;
                    granted_height = notify->height;
                }
                gone_ = gone_ || Gone(event);
                std::free(event);
            }
            if (gone_) return Outcome::kGone;
            if (answered && FrameSized(frame, outer_width, outer_height)) return Outcome::kDone;
            // The frame already fits the size the manager granted instead: that is all.
            if (answered &&
                FrameSized(frame, granted_width + frame_width, granted_height + frame_height)) {
                return Outcome::kResized;
            }
            const auto now = std::chrono::steady_clock::now();
            if (answered && now - last_answer >= kSettled) return Outcome::kResized;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            if (left.count() <= 0) return Outcome::kTimedOut;
            // The frame may still be on its way once the answer is in: look again soon.
            pollfd fd = {xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&fd, 1, answered ? 1 : static_cast<int>(left.count()));
        }
    }

private:
    // How long a manager that answered with a size other than the one asked for is given
    // to send more: one that sizes the client first and the frame after sends a second
    // notice within milliseconds.
    static constexpr std::chrono::milliseconds kSettled{150};

    // An error about the client (it was gone when watched) or its destruction.
    bool Gone(const xcb_generic_event_t* event) const {
        if (event->response_type == 0) {
            return reinterpret_cast<const xcb_generic_error_t*>(event)->resource_id == client_;
        }
        return (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
               reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == client_;
    }

    bool FrameSized(xcb_window_t frame, std::int32_t width, std::int32_t height) {
        Owned g(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, frame), nullptr));
        return !g || (g->width + 2 * g->border_width == width &&
                      g->height + 2 * g->border_width == height);
    }

    xcb_connection_t* connection_ = nullptr;  // left to the end of the process
    xcb_window_t client_ = XCB_NONE;
    bool gone_ = false;
} watch;

void Configure(Display& d, xcb_window_t window, std::int32_t x, std::int32_t y, std::int32_t width,
               std::int32_t height) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(Clamp(x, -32768, 32767)),
                                    static_cast<std::uint32_t>(Clamp(y, -32768, 32767)),
                                    static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height)};
    xcb_configure_window(d.connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(d.connection);
}

// Asks an EWMH manager to move and resize the frame: NorthWest gravity, all four
// fields given, from a pager-like tool, so (x, y) is the frame's outer corner.
void MoveResize(Display& d, xcb_window_t window, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = d.atoms[kMoveResizeWindow];
    message.data.data32[0] = 1 | (0xFu << 8) | (2u << 12);
    message.data.data32[1] = static_cast<std::uint32_t>(Clamp(x, -32768, 32767));
    message.data.data32[2] = static_cast<std::uint32_t>(Clamp(y, -32768, 32767));
    message.data.data32[3] = static_cast<std::uint32_t>(width);
    message.data.data32[4] = static_cast<std::uint32_t>(height);
    xcb_send_event(d.connection, 0, d.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(d.connection);
}

// Asks the manager, as ICCCM has every client do, to give the client its new size
// and put the frame's outer corner at (x, y); then reads where the frame went and,
// if it went elsewhere, asks again with the difference.
void PlaceThroughManager(Display& d, xcb_window_t client, const Known& k, std::int32_t x,
                         std::int32_t y, std::int32_t width, std::int32_t height) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool moveresize = d.ewmh && !moveresize_ignored;
        const auto request = [&] {
            if (moveresize) {
                MoveResize(d, client, x + last_offset.x, y + last_offset.y, width, height);
            } else {
                Configure(d, client, x + last_offset.x, y + last_offset.y, width, height);
            }
        };
        if (slow_manager) {
            request();
            return;
        }
        watch.Watch(client);
        request();
        // A manager that hasn't done the request yet will do it as asked or not at
        // all: where the frame is now says nothing about its reading of it.
        const auto outcome = watch.Wait(
            k.outer, width + k.frame_width, height + k.frame_height, k.frame_width, k.frame_height,
            std::chrono::milliseconds(moveresize || offset_confirmed ? 1000 : 5000));
        if (outcome == ManagerWatch::Outcome::kGone) return;  // says nothing of the manager
        // The manager gave the window a size of its own: that is its answer, and where it
        // put the frame follows from that size, so there is nothing to correct.
        if (outcome == ManagerWatch::Outcome::kResized) return;
        if (outcome == ManagerWatch::Outcome::kTimedOut) {
            if (moveresize) {
                // Ignored, or not done in a second: ask the other way, afresh.
                moveresize_ignored = true;
                --attempt;
                continue;
            }
            slow_manager = true;
            return;
        }
        Outer landed = ReadOuter(d, k.from_extents ? client : k.outer);
        landed.x -= k.extents_left;
        landed.y -= k.extents_top;
        if (!landed.ok) return;
        if (landed.x == x && landed.y == y) {
            offset_confirmed = true;
            return;
        }
        last_offset.x += x - landed.x;
        last_offset.y += y - landed.y;
    }
}

}  // namespace
}  // namespace x11

namespace WindowSystem {

using namespace x11;  // this file's own helpers

void GetWindowRect(WindowHandle window, WindowRect* rect) {
    Display& d = *Connect(true);
    xcb_connection_t* c = d.connection;
    const xcb_window_t outer = OuterWindow(window);
    xcb_get_property_cookie_t extents_cookie{};
    if (d.ewmh) {
        extents_cookie = AskProperty(d, window, d.atoms[kFrameExtents], XCB_ATOM_CARDINAL, 4);
    }
    const auto client_cookie = xcb_get_geometry(c, window);
    const Outer frame = ReadOuter(d, outer);
    const Outer own = outer == window ? frame : ReadOuter(d, window);
    Owned client(xcb_get_geometry_reply(c, client_cookie, nullptr));
    Known k;
    k.outer = outer;
    Outer o = frame;
    if (d.ewmh) {
        Owned reply(xcb_get_property_reply(c, extents_cookie, nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.reply) >= 16) {
            const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
            const auto left = static_cast<std::int32_t>(e[0]),
                       right = static_cast<std::int32_t>(e[1]);
            const auto top = static_cast<std::int32_t>(e[2]),
                       bottom = static_cast<std::int32_t>(e[3]);
            o = {own.x - left, own.y - top, own.width + left + right, own.height + top + bottom,
                 own.ok};
            k.from_extents = true;
            k.extents_left = left;
            k.extents_top = top;
        }
    }
    if (!o.ok || !frame.ok || !client) return;  // the window is gone
    k.rect = {o.x, o.y, o.x + o.width, o.y + o.height};
    k.deco_width = o.width - client->width;
    k.deco_height = o.height - client->height;
    k.frame_width = frame.width - client->width;
    k.frame_height = frame.height - client->height;
    known[window] = k;
    *rect = k.rect;
}

void SetWindowPos(WindowHandle window, WindowHandle, std::int32_t x, std::int32_t y,
                  std::int32_t cx, std::int32_t cy, std::uint32_t) {
    Display& d = *Connect(true);
    const auto it = known.find(window);
    Known k;
    k.outer = window;
    if (it != known.end()) k = it->second;
    // X holds positions and sizes to 16 bits and refuses a size of 0.
    const std::int32_t left = Clamp(x, -32768, 32767), top = Clamp(y, -32768, 32767);
    const std::int32_t width = Clamp(std::int64_t{cx} - k.deco_width, 1, 32767);
    const std::int32_t height = Clamp(std::int64_t{cy} - k.deco_height, 1, 32767);
    if (k.outer != window || d.ewmh) {
        // The window is where it is to go: a request would only have the manager
        // shuffle it, and waiting on each of many such entries would cost seconds.
        if (k.rect ==
            WindowRect{left, top, left + width + k.deco_width, top + height + k.deco_height}) {
            return;
        }
        PlaceThroughManager(d, window, k, left, top, width, height);
    } else {
        Configure(d, window, left, top, width, height);  // no manager to ask
    }
}

}  // namespace WindowSystem
}  // namespace quindarvel
