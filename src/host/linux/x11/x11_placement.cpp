// The X11 host's rectangles and placements. A window's outer rectangle is the frame
// users see: its own rectangle, border included, grown by the frame extents a window
// manager announces (_NET_FRAME_EXTENTS), whether or not it framed the window; where
// none are announced, the frame the manager put it in; unframed, the window itself.
// Frame windows may hold invisible borders for resizing (metacity and its kin), and a
// compositing manager may draw a frame with no frame window at all (compiz), so the
// extents come first.
//
// A placement gives the client the outer size less its decorations and puts the outer
// top-left corner where asked. Under a window manager it is an EWMH move-resize
// request or, for a manager that ignores those, a configure request, which every
// manager takes; its result is read back and corrected once, since managers differ in
// where they put a frame for a requested position, unless the manager answered with a
// size of its own. With no manager, the window is configured directly.
#include "host/linux/x11/x11_placement.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace quindarvel::x11 {
namespace {

std::int32_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

struct Outer {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool ok = false;
};

// A window's outer rectangle in root coordinates, border included: asked for, then
// taken, so that the questions of several windows share a round trip.
struct OuterAsked {
    xcb_translate_coordinates_cookie_t position;
    xcb_get_geometry_cookie_t size;
};

OuterAsked AskOuter(Display& d, xcb_window_t window) {
    return {xcb_translate_coordinates(d.connection, window, d.root, 0, 0),
            xcb_get_geometry(d.connection, window)};
}

Outer TakeOuter(Display& d, const OuterAsked& asked) {
    xcb_connection_t* c = d.connection;
    Owned position(xcb_translate_coordinates_reply(c, asked.position, nullptr));
    Owned size(xcb_get_geometry_reply(c, asked.size, nullptr));
    if (!position || !size) return {};
    const std::int32_t b = size->border_width;
    return {position->dst_x - b, position->dst_y - b, size->width + 2 * b, size->height + 2 * b,
            true};
}

Outer ReadOuter(Display& d, xcb_window_t window) { return TakeOuter(d, AskOuter(d, window)); }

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

// The frame the last reading measured, or none around the window itself.
Frame MeasuredFrame(const Frames& frames, xcb_window_t window) {
    const auto it = frames.find(window);
    Frame k;
    k.outer = window;
    if (it != frames.end() && it->second.measured) k = it->second;
    return k;
}

// An edge as a 32-bit coordinate, held there should decorations push it past.
std::int32_t Edge(std::int64_t value) { return Clamp(value, INT32_MIN, INT32_MAX); }

}  // namespace

Request Limited(const Frame& k, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
    return {Clamp(x, -32768, 32767), Clamp(y, -32768, 32767),
            Clamp(std::int64_t{cx} - k.deco_width, 1, 32767),
            Clamp(std::int64_t{cy} - k.deco_height, 1, 32767)};
}

WindowRect Leaves(const Frame& k, const Request& r) {
    return {r.left, r.top, Edge(std::int64_t{r.left} + r.width + k.deco_width),
            Edge(std::int64_t{r.top} + r.height + k.deco_height)};
}

// Asks the manager, as ICCCM has every client do, to give the client its new size
// and put the frame's outer corner at (x, y); then reads where the frame went and,
// if it went elsewhere, asks again with the difference.
void Placement::PlaceThroughManager(Display& d, xcb_window_t client, const Frame& k, std::int32_t x,
                                    std::int32_t y, std::int32_t width, std::int32_t height) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool moveresize = d.moveresize && !moveresize_ignored_;
        const auto request = [&] {
            if (moveresize) {
                MoveResize(d, client, x + offset_x_, y + offset_y_, width, height);
            } else {
                Configure(d, client, x + offset_x_, y + offset_y_, width, height);
            }
        };
        if (slow_manager_) {
            request();
            return;
        }
        watch_.Watch(client, k.outer);
        request();
        // A manager that hasn't done the request yet will do it as asked or not at
        // all: where the frame is now says nothing about its reading of it.
        const auto outcome = watch_.Wait(
            width + k.frame_width, height + k.frame_height, k.frame_width, k.frame_height,
            std::chrono::milliseconds(moveresize || offset_confirmed_ ? 1000 : 5000));
        if (outcome == ManagerWatch::Outcome::kGone) return;  // says nothing of the manager
        // The manager gave the window a size of its own: that is its answer, and where it
        // put the frame follows from that size, so there is nothing to correct.
        if (outcome == ManagerWatch::Outcome::kResized) return;
        if (outcome == ManagerWatch::Outcome::kTimedOut) {
            if (moveresize) {
                // Ignored, or not done in a second: ask the other way, afresh.
                moveresize_ignored_ = true;
                --attempt;
                continue;
            }
            slow_manager_ = true;
            return;
        }
        Outer landed = ReadOuter(d, k.from_extents ? client : k.outer);
        landed.x -= k.extents_left;
        landed.y -= k.extents_top;
        if (!landed.ok) return;
        if (landed.x == x && landed.y == y) {
            offset_confirmed_ = true;
            return;
        }
        offset_x_ += x - landed.x;
        offset_y_ += y - landed.y;
    }
}

void Placement::ReadRect(Display& d, Frames& frames, xcb_window_t window, WindowRect* rect) {
    xcb_connection_t* c = d.connection;
    const auto framed = frames.find(window);
    const xcb_window_t outer = framed != frames.end() ? framed->second.outer : window;
    xcb_get_property_cookie_t extents_cookie{};
    if (d.ewmh) {
        extents_cookie = AskProperty(d, window, d.atoms[kFrameExtents], XCB_ATOM_CARDINAL, 4);
    }
    const auto client_cookie = xcb_get_geometry(c, window);
    // One round trip for all: each costs a turn behind the programs keeping the server
    // busy.
    const OuterAsked frame_asked = AskOuter(d, outer);
    const std::optional<OuterAsked> own_asked =
        outer == window ? std::nullopt : std::optional(AskOuter(d, window));
    const Outer frame = TakeOuter(d, frame_asked);
    const Outer own = own_asked ? TakeOuter(d, *own_asked) : frame;
    Owned client(xcb_get_geometry_reply(c, client_cookie, nullptr));
    Frame k;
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
    k.measured = true;
    frames[window] = k;
    *rect = k.rect;
}

WindowRect Placement::Predict(const Frames& frames, xcb_window_t window, std::int32_t x,
                              std::int32_t y, std::int32_t cx, std::int32_t cy) const {
    const Frame k = MeasuredFrame(frames, window);
    return Leaves(k, Limited(k, x, y, cx, cy));
}

void Placement::Place(Display& d, const Frames& frames, xcb_window_t window, std::int32_t x,
                      std::int32_t y, std::int32_t cx, std::int32_t cy) {
    const Frame k = MeasuredFrame(frames, window);
    const Request r = Limited(k, x, y, cx, cy);
    if (k.outer != window || d.ewmh) {
        // The window is where it is to go: a request would only have the manager
        // shuffle it, and waiting on each of many such entries would cost seconds.
        if (k.rect == Leaves(k, r)) return;
        PlaceThroughManager(d, window, k, r.left, r.top, r.width, r.height);
    } else {
        Configure(d, window, r.left, r.top, r.width, r.height);  // no manager to ask
    }
}

}  // namespace quindarvel::x11
