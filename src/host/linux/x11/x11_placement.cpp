// The X11 desktop's rectangles and placements. A window's outer rectangle is the frame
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
    Owned position(Await<xcb_translate_coordinates_reply_t>(c, asked.position));
    Owned size(Await<xcb_get_geometry_reply_t>(c, asked.size));
    if (!position || !size) return {};
    const std::int32_t b = size->border_width;
    return {position->dst_x - b, position->dst_y - b, size->width + 2 * b, size->height + 2 * b,
            true};
}

Outer ReadOuter(Display& d, xcb_window_t window) { return TakeOuter(d, AskOuter(d, window)); }

void Configure(Display& d, xcb_window_t window, std::int32_t x, std::int32_t y, std::int32_t width,
               std::int32_t height) {
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(XPosition(x)), static_cast<std::uint32_t>(XPosition(y)),
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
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
    message.data.data32[1] = static_cast<std::uint32_t>(XPosition(x));
    message.data.data32[2] = static_cast<std::uint32_t>(XPosition(y));
    message.data.data32[3] = static_cast<std::uint32_t>(width);
    message.data.data32[4] = static_cast<std::uint32_t>(height);
    xcb_send_event(d.connection, 0, d.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(d.connection);
}

// The frame the last reading measured, or none around the window itself: a frame the
// enumeration found but no reading measured is not placed through.
Frame MeasuredFrame(const Frames& frames, xcb_window_t window) {
    const auto it = frames.find(window);
    if (it != frames.end() && it->second.measured) return it->second;
    Frame frame;
    frame.outer = window;
    return frame;
}

// What was measured around the window, or nothing for one not measured.
FrameMeasure MeasureOf(const Frame& frame) { return frame.measured.value_or(FrameMeasure{}); }

}  // namespace

// Asks the manager, as ICCCM has every client do, to give the client its new size
// and put the frame's outer corner at the request's; then reads where the frame went
// and, as the learning decides, asks again with the difference.
void FramePlacement::PlaceThroughManager(Display& d, xcb_window_t client, const Frame& frame,
                                         const XRequest& request) {
    const FrameMeasure measure = MeasureOf(frame);
    const std::int32_t x = request.left, y = request.top;
    learning_.Begin(d.moveresize);
    for (;;) {
        const ManagerLearning::Ask ask = learning_.Request(x, y);
        if (ask.watched) watch_.Watch(client, frame.outer);
        if (ask.way == ManagerLearning::Way::kMoveResize) {
            MoveResize(d, client, ask.x, ask.y, request.width, request.height);
        } else {
            Configure(d, client, ask.x, ask.y, request.width, request.height);
        }
        if (!ask.watched) return;
        // A manager that hasn't done the request yet will do it as asked or not at
        // all: where the frame is now says nothing about its reading of it.
        const auto outcome =
            watch_.Wait(request.width + measure.frame_width, request.height + measure.frame_height,
                        measure.frame_width, measure.frame_height, ask.patience);
        if (outcome == ManagerWatch::Outcome::kGone) return;  // says nothing of the manager
        // The manager gave the window a size of its own: that is its answer, and where it
        // put the frame follows from that size, so there is nothing to correct.
        if (outcome == ManagerWatch::Outcome::kResized) return;
        if (outcome == ManagerWatch::Outcome::kTimedOut) {
            if (learning_.TimedOut() == ManagerLearning::Next::kStop) return;
            continue;
        }
        const Outer landed = ReadOuter(d, measure.from_extents ? client : frame.outer);
        if (!landed.ok) return;
        if (learning_.Landed(x, y, std::int64_t{landed.x} - measure.extents_left,
                             std::int64_t{landed.y} - measure.extents_top) ==
            ManagerLearning::Next::kStop) {
            return;
        }
    }
}

void FramePlacement::ReadRect(Display& d, Frames& frames, xcb_window_t window, WindowRect* rect) {
    xcb_connection_t* c = d.connection;
    const auto framed = frames.find(window);
    const xcb_window_t outer = framed != frames.end() ? framed->second.outer : window;
    xcb_get_property_cookie_t extents_cookie{};
    if (d.ewmh) {
        extents_cookie = AskProperty(d, window, d.atoms[kFrameExtents], XCB_ATOM_CARDINAL, 4);
    }
    const auto client_cookie = xcb_get_geometry(c, window);
    const auto hints_cookie =
        AskProperty(d, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    // One round trip for all: each costs a turn behind the programs keeping the server
    // busy.
    const OuterAsked frame_asked = AskOuter(d, outer);
    const std::optional<OuterAsked> own_asked =
        outer == window ? std::nullopt : std::optional(AskOuter(d, window));
    const Outer frame = TakeOuter(d, frame_asked);
    const Outer own = own_asked ? TakeOuter(d, *own_asked) : frame;
    Owned client(Await<xcb_get_geometry_reply_t>(c, client_cookie));
    FrameMeasure measure;
    Outer o = frame;
    if (d.ewmh) {
        Owned reply(Await<xcb_get_property_reply_t>(c, extents_cookie));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.reply) >= 16) {
            const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
            // Held to 16 bits, as everything X measures is, so that no sum below can
            // overflow whatever a manager announces.
            const auto extent = [e](int i) { return XPosition(static_cast<std::int32_t>(e[i])); };
            const std::int32_t left = extent(0), right = extent(1), top = extent(2),
                               bottom = extent(3);
            o = {own.x - left, own.y - top, own.width + left + right, own.height + top + bottom,
                 own.ok};
            measure.from_extents = true;
            measure.extents_left = left;
            measure.extents_top = top;
        }
    }
    Owned hints(Await<xcb_get_property_reply_t>(c, hints_cookie));
    if (!o.ok || !frame.ok || !client) return;  // the window is gone
    measure.hints = PropertySizeHints(hints.reply);
    measure.rect = {o.x, o.y, o.x + o.width, o.y + o.height};
    measure.deco_width = o.width - client->width;
    measure.deco_height = o.height - client->height;
    measure.frame_width = frame.width - client->width;
    measure.frame_height = frame.height - client->height;
    frames[window] = Frame{outer, measure};
    const auto asked = asked_.find(window);
    *rect = asked != asked_.end() ? asked->second : measure.rect;
}

WindowRect FramePlacement::Predict(const Frames& frames, xcb_window_t window,
                                   const Placement& placement) const {
    const FrameMeasure measure = MeasureOf(MeasuredFrame(frames, window));
    return OuterAfter(measure.deco(), RequestFor(measure.deco(), measure.hints, placement));
}

void FramePlacement::Place(Display& d, const Frames& frames, xcb_window_t window,
                           const Placement& placement) {
    const Frame frame = MeasuredFrame(frames, window);
    const FrameMeasure measure = MeasureOf(frame);
    const XRequest request = RequestFor(measure.deco(), measure.hints, placement);
    const WindowRect target = OuterAfter(measure.deco(), request);
    const auto asked = asked_.find(window);
    // Whether the window stands there already: where the last placement asked for it, or
    // as read.
    const bool there = asked != asked_.end() ? asked->second == target
                                             : frame.measured && frame.measured->rect == target;
    asked_[window] = target;
    if (frame.outer != window || d.ewmh) {
        // The window is where it is to go: a request would only have the manager
        // shuffle it, and waiting on each of many such entries would cost seconds.
        if (there) return;
        PlaceThroughManager(d, window, frame, request);
    } else {
        // no manager to ask
        Configure(d, window, request.left, request.top, request.width, request.height);
    }
}

}  // namespace quindarvel::x11
