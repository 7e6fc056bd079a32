// The X11 fixture's requests to the display (x11_fixture_display.h): each reads what the
// server holds at the time, keeping nothing but the connection and a few atoms, so that
// every command in x11_fixture.cpp sees what a window manager has done meanwhile.
#include "x11/x11_fixture_display.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace x11_fixture {

xcb_connection_t* c;
xcb_screen_t* screen;

xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

xcb_window_t TopLevel(xcb_window_t window) {
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (tree == nullptr) return window;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE) return window;
        window = parent;
    }
}

// The frame users see: where the window manager announces the extents of what it
// draws around the window (_NET_FRAME_EXTENTS), the window's own rectangle, border
// included, widened by them (a frame window may hold invisible borders beyond them,
// or lack a title bar drawn by a compositor); else the geometry of the window's
// top-level ancestor, its frame.
bool OuterRect(xcb_window_t window, long out[4]) {
    static const xcb_atom_t extents_atom = Atom("_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t* extents = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, extents_atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    const bool announced =
        extents != nullptr && extents->format == 32 && xcb_get_property_value_length(extents) >= 16;
    std::uint32_t e[4] = {};
    if (announced) std::memcpy(e, xcb_get_property_value(extents), sizeof e);
    std::free(extents);
    const xcb_window_t measured = announced ? window : TopLevel(window);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, measured), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, measured, screen->root, 0, 0), nullptr);
    const bool ok = g != nullptr && at != nullptr;
    if (ok) {
        const long b = g->border_width;
        out[0] = at->dst_x - b - e[0];
        out[1] = at->dst_y - b - e[2];
        out[2] = at->dst_x - b + g->width + 2 * b + e[1];
        out[3] = at->dst_y - b + g->height + 2 * b + e[3];
    }
    std::free(g);
    std::free(at);
    return ok;
}

xcb_window_t Create(const std::string& title, int x, int y, int w, int h, bool static_gravity,
                    bool cells, bool minimum) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const auto length = static_cast<std::uint32_t>(title.size());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        length, title.data());
    static const xcb_atom_t net_name = Atom("_NET_WM_NAME"), utf8 = Atom("UTF8_STRING");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, net_name, utf8, 8, length, title.data());
    // WM_NORMAL_HINTS: user-given position and size, and the window's gravity.
    std::uint32_t hints[18] = {};
    hints[0] = 1 | 2 | 512;  // USPosition, USSize, PWinGravity
    hints[1] = static_cast<std::uint32_t>(x);
    hints[2] = static_cast<std::uint32_t>(y);
    hints[3] = static_cast<std::uint32_t>(w);
    hints[4] = static_cast<std::uint32_t>(h);
    hints[17] = static_gravity ? 10 : 1;
    if (cells) {
        hints[0] |= 64 | 256;  // PResizeInc, PBaseSize
        hints[9] = 7;
        hints[10] = 13;
        hints[15] = 4;
        hints[16] = 4;
    }
    if (minimum) {
        hints[0] |= 16;  // PMinSize
        hints[5] = 300;
        hints[6] = 200;
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_map_window(c, window);
    return window;
}

void Drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
}

// Waits until every window is mapped (and managed, under a window manager) and its
// outer rectangle has held still a while, so that a manager is done placing and
// framing it.
void Settle(const std::vector<xcb_window_t>& windows) {
    // Under a window manager a window is done with once the manager has taken it on,
    // which it marks by setting WM_STATE.
    const char* wm = std::getenv("QV_WM");
    const bool managed = wm != nullptr && std::strcmp(wm, "none") != 0;
    static const xcb_atom_t wm_state = Atom("WM_STATE");
    std::vector<long> last;
    int still = 0;
    for (int i = 0; i < 500 && still < 20; ++i) {
        Drain();
        std::vector<long> now;
        bool all_mapped = true;
        for (xcb_window_t w : windows) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            all_mapped = all_mapped && a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (managed) {
                xcb_get_property_reply_t* state = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, w, wm_state, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                    nullptr);
                all_mapped = all_mapped && state != nullptr && state->type != XCB_NONE;
                std::free(state);
            }
            long r[4] = {};
            OuterRect(w, r);
            now.insert(now.end(), r, r + 4);
        }
        still = all_mapped && now == last ? still + 1 : 0;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A window with this title anywhere in the first five levels of the tree (window
// managers frame a window up to four deep). Each level's requests are all made before
// any reply is read, since some managers keep hundreds of windows.
xcb_window_t FindTitled(const std::string& title) {
    static const xcb_atom_t net_name = Atom("_NET_WM_NAME");
    std::vector<xcb_window_t> level = {screen->root};
    for (int depth = 0; depth < 5 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (xcb_window_t w : level) trees.push_back(xcb_query_tree(c, w));
        std::vector<xcb_window_t> next;
        for (xcb_query_tree_cookie_t cookie : trees) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, cookie, nullptr);
            if (tree == nullptr) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        std::vector<xcb_get_property_cookie_t> names;
        for (xcb_window_t w : next) {
            for (xcb_atom_t property : {xcb_atom_t{XCB_ATOM_WM_NAME}, net_name}) {
                names.push_back(
                    xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64));
            }
        }
        xcb_window_t found = XCB_NONE;
        for (std::size_t k = 0; k < names.size(); ++k) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(c, names[k], nullptr);
            if (p != nullptr && found == XCB_NONE &&
                std::string(static_cast<const char*>(xcb_get_property_value(p)),
                            static_cast<std::size_t>(xcb_get_property_value_length(p))) == title) {
                found = next[k / 2];
            }
            std::free(p);
        }
        if (found != XCB_NONE) return found;
        level = std::move(next);
    }
    return XCB_NONE;
}

}  // namespace x11_fixture
