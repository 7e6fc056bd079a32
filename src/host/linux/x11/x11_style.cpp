// The X11 desktop's answer to the style query, which only the check program makes: a
// window is visible when it is viewable (mapped, with every ancestor mapped: under a
// window manager its frame too), minimized when its ICCCM state is iconic or its EWMH
// state hidden, and maximized when its EWMH state is maximized both ways; full screen
// when its EWMH state says so; its size bounded when its program states sizes of its
// own (WM_NORMAL_HINTS); tiled under a tiling manager, unless it floats.
#include "host/linux/x11/x11_style.h"

#include <algorithm>
#include <vector>

#include "host/seam_types.h"

namespace quindarvel::x11 {

WindowState ReadWindowState(Display& d, xcb_window_t window) {
    xcb_connection_t* c = d.connection;
    auto attributes = xcb_get_window_attributes(c, window);
    auto icccm = AskProperty(d, window, d.atoms[kWmState], d.atoms[kWmState], 2);
    auto ewmh = AskProperty(d, window, d.atoms[kNetWmState], XCB_ATOM_ATOM, 64);
    auto sizes = AskProperty(d, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    const bool tiling = d.tiling;
    xcb_get_property_cookie_t floating{};
    if (tiling) floating = AskProperty(d, window, d.atoms[kI3FloatingWindow], XCB_ATOM_CARDINAL, 1);
    Owned attr(Await<xcb_get_window_attributes_reply_t>(c, attributes));
    Owned state(Await<xcb_get_property_reply_t>(c, icccm));
    Owned net(Await<xcb_get_property_reply_t>(c, ewmh));
    Owned hints(Await<xcb_get_property_reply_t>(c, sizes));
    Owned floats(tiling ? Await<xcb_get_property_reply_t>(c, floating) : nullptr);
    if (!attr) return {};  // gone
    std::uint32_t style = 0;
    if (attr->map_state == XCB_MAP_STATE_VIEWABLE) style |= kWsVisible;
    constexpr std::uint32_t kIconicState = 3;
    if (state && state->format == 32 && xcb_get_property_value_length(state.reply) >= 4 &&
        *static_cast<const std::uint32_t*>(xcb_get_property_value(state.reply)) == kIconicState) {
        style |= kWsMinimize;
    }
    std::vector<xcb_atom_t> flags;
    if (net && net->format == 32) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(net.reply));
        flags.assign(data, data + xcb_get_property_value_length(net.reply) / 4);
    }
    const auto has = [&flags](xcb_atom_t atom) {
        return atom != XCB_NONE && std::find(flags.begin(), flags.end(), atom) != flags.end();
    };
    if (has(d.atoms[kNetWmStateHidden])) style |= kWsMinimize;
    if (has(d.atoms[kNetWmStateMaximizedVert]) && has(d.atoms[kNetWmStateMaximizedHorz])) {
        style |= kWsMaximize;
    }
    WindowState read;
    read.style = static_cast<std::int32_t>(style);
    read.states.full_screen = has(d.atoms[kNetWmStateFullscreen]);
    read.states.tiled = tiling && (!floats || floats->type == XCB_NONE);
    // The run gives such a window the size its program grants, centred.
    read.states.size_may_be_bounded = PropertySizeHints(hints.reply).Bound();
    return read;
}

}  // namespace quindarvel::x11
