// The X11 host's rectangles and placements. A window's outer rectangle is its frame
// with the frame's border, plus the frame extents that an EWMH window manager reports
// for it; a placement asks for the client size that makes that outer rectangle the
// one requested, through the window manager when there is one (it moves the frame),
// or directly when there is none.
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "host/window_operations.h"
#include "host/x11_display.h"
#include "host/x11_windows.h"

namespace quindarvel {
namespace x11 {
namespace {

struct Extents {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
};

// What GetWindowRect learnt of a window's decorations, kept for the SetWindowPos that
// follows it for the same window: the rules always read a window's rectangle right
// before placing it, and the placement must take off exactly what the reading added.
struct Placement {
    Extents extents;
    std::int32_t border = 0;
};
std::unordered_map<xcb_window_t, Placement> placements;

std::int32_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

}  // namespace
}  // namespace x11

namespace WindowSystem {

using namespace x11;  // this file's own helpers

void GetWindowRect(WindowHandle window, WindowRect* rect) {
    Display& d = *Connect(true);
    xcb_connection_t* c = d.connection;
    const xcb_window_t outer = OuterWindow(window);
    auto translate = xcb_translate_coordinates(c, outer, d.root, 0, 0);
    auto geometry = xcb_get_geometry(c, outer);
    xcb_get_property_cookie_t extents_cookie{};
    if (d.ewmh)
        extents_cookie = AskProperty(d, window, d.atoms[kFrameExtents], XCB_ATOM_CARDINAL, 4);
    Owned position(xcb_translate_coordinates_reply(c, translate, nullptr));
    Owned size(xcb_get_geometry_reply(c, geometry, nullptr));
    Placement known;
    if (d.ewmh) {
        Owned reply(xcb_get_property_reply(c, extents_cookie, nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.reply) >= 16) {
            const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
            known.extents = {static_cast<std::int32_t>(e[0]), static_cast<std::int32_t>(e[1]),
                             static_cast<std::int32_t>(e[2]), static_cast<std::int32_t>(e[3])};
        }
    }
    if (!position || !size) return;  // the window is gone
    known.border = size->border_width;
    placements[window] = known;
    const std::int32_t x = position->dst_x, y = position->dst_y, b = size->border_width;
    *rect = {x - b - known.extents.left, y - b - known.extents.top,
             x + size->width + b + known.extents.right,
             y + size->height + b + known.extents.bottom};
}

void SetWindowPos(WindowHandle window, WindowHandle, std::int32_t x, std::int32_t y,
                  std::int32_t cx, std::int32_t cy, std::uint32_t) {
    Display& d = *Connect(true);
    const Placement known = placements.count(window) ? placements[window] : Placement{};
    // X holds positions and sizes to 16 bits and refuses a size of 0.
    const std::int32_t left = Clamp(x, -32768, 32767), top = Clamp(y, -32768, 32767);
    const std::int32_t width = Clamp(std::int64_t{cx} - known.extents.left - known.extents.right -
                                         2 * std::int64_t{known.border},
                                     1, 32767);
    const std::int32_t height = Clamp(std::int64_t{cy} - known.extents.top - known.extents.bottom -
                                          2 * std::int64_t{known.border},
                                      1, 32767);
    if (d.ewmh) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = d.atoms[kMoveResizeWindow];
        // NorthWest gravity, all four fields given, from a pager-like tool.
        message.data.data32[0] = 1 | (0xFu << 8) | (2u << 12);
        message.data.data32[1] = static_cast<std::uint32_t>(left);
        message.data.data32[2] = static_cast<std::uint32_t>(top);
        message.data.data32[3] = static_cast<std::uint32_t>(width);
        message.data.data32[4] = static_cast<std::uint32_t>(height);
        xcb_send_event(d.connection, 0, d.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        const std::uint32_t values[] = {
            static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        xcb_configure_window(d.connection, window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }
    xcb_flush(d.connection);
}

}  // namespace WindowSystem
}  // namespace quindarvel
