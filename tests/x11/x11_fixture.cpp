// The X11 tests' window maker and inspector, an XCB client of its own. Protocol, one
// line each way on stdin/stdout:
//   window <x> <y> <w> <h> <nw|static|cells> <title hex>
//                  cells: north-west gravity, and sizes in cells of 7 x 13 pixels over
//                  a base of 4 x 4, as a terminal asks
//   go             creates and maps the windows listed so far; answers "ready" once
//                  each is mapped (and framed, under a window manager)
//   dump           answers "win <i> <id> <l> <t> <r> <b>" per own window, its outer
//                  rectangle being the frame users see (see OuterRect); "stack <ids>" top to bottom
//                  of the root's children, each named by the own window inside it; "focus <id>";
//                  then "end"
//   churn <n> <hex> [ms] creates and destroys windows titled <prefix><number>, n alive,
//                  one every ms milliseconds (default 1)
//   stop           ends the churn; answers "stopped <windows created>"
//   retitle <i> <hex> gives own window i a new title; answers "retitled"
//   raise <i>      puts own window i's top-level window on top of the stack (with no
//                  window manager); answers "raised"
//   destroy <i>    destroys own window i (dump then reports its rectangle as zeros);
//                  answers "destroyed"
//   dialog <ms>    waits for a window titled "Application Error", answers
//                  "dialog <id>" and sends it a Return key press; "nodialog" if none
//   adopt <hex> <ms> waits for another program's window with that title, settled as
//                  the fixture's own are, and takes it as its next own window; answers
//                  "adopted <i> <width step> <height step>" (its size increments, 1 if
//                  none) or "noadopt"
// It lives until stdin ends.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fixture_lines.h"

namespace {

xcb_connection_t* c;
xcb_screen_t* screen;

struct Spec {
    int x, y, w, h;
    bool static_gravity;
    bool cells;
    std::string title;
};

std::vector<xcb_window_t> g_windows;

std::string FromHex(const char* hex) {
    std::string bytes;
    for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
        const char pair[3] = {hex[i], hex[i + 1], '\0'};
        bytes.push_back(static_cast<char>(std::strtoul(pair, nullptr, 16)));
    }
    return bytes;
}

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
                    bool cells) {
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

void Dump() {
    for (std::size_t i = 0; i < g_windows.size(); ++i) {
        long r[4] = {};
        OuterRect(g_windows[i], r);
        std::printf("win %zu %u %ld %ld %ld %ld\n", i, g_windows[i], r[0], r[1], r[2], r[3]);
    }
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    std::printf("stack");
    if (tree != nullptr) {
        // Each own window's top-level ancestor, found once.
        std::vector<xcb_window_t> tops;
        for (xcb_window_t w : g_windows) tops.push_back(TopLevel(w));
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0; --i) {
            for (std::size_t j = 0; j < g_windows.size(); ++j) {
                if (tops[j] == children[i]) std::printf(" %u", g_windows[j]);
            }
        }
        std::free(tree);
    }
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::printf("\nfocus %u\nend\n", focus != nullptr ? focus->focus : 0u);
    std::free(focus);
    std::fflush(stdout);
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

void AnswerDialog(int timeout_ms) {
    xcb_window_t dialog = XCB_NONE;
    for (int waited = 0; dialog == XCB_NONE && waited <= timeout_ms; waited += 20) {
        dialog = FindTitled("Application Error");
        if (dialog == XCB_NONE) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (dialog == XCB_NONE) {
        std::printf("nodialog\n");
        std::fflush(stdout);
        return;
    }
    // Let it map and draw before the key arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("dialog %u\n", dialog);
    std::fflush(stdout);
    // The keycode of Return in this server's keyboard map.
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c,
        xcb_get_keyboard_mapping(
            c, setup->min_keycode,
            static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    xcb_keycode_t keycode = 36;
    if (map != nullptr) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        for (int k = setup->min_keycode; k <= setup->max_keycode; ++k) {
            if (syms[(k - setup->min_keycode) * per] == 0xff0d) {
                keycode = static_cast<xcb_keycode_t>(k);
                break;
            }
        }
        std::free(map);
    }
    xcb_key_press_event_t key{};
    key.response_type = XCB_KEY_PRESS;
    key.detail = keycode;
    key.root = screen->root;
    key.event = dialog;
    key.same_screen = 1;
    xcb_send_event(c, 0, dialog, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&key));
    xcb_flush(c);
}

void Adopt(const std::string& title, int timeout_ms) {
    xcb_window_t window = XCB_NONE;
    for (int waited = 0; window == XCB_NONE && waited <= timeout_ms; waited += 20) {
        window = FindTitled(title);
        if (window == XCB_NONE) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (window == XCB_NONE) {
        std::printf("noadopt\n");
        std::fflush(stdout);
        return;
    }
    Settle({window});
    std::uint32_t steps[2] = {1, 1};
    xcb_get_property_reply_t* hints = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr);
    if (hints != nullptr && hints->format == 32 && xcb_get_property_value_length(hints) >= 44) {
        const auto* h = static_cast<const std::uint32_t*>(xcb_get_property_value(hints));
        if ((h[0] & 64) != 0 && h[9] > 0 && h[10] > 0) {
            steps[0] = h[9];
            steps[1] = h[10];
        }
    }
    std::free(hints);
    g_windows.push_back(window);
    std::printf("adopted %zu %u %u\n", g_windows.size() - 1, steps[0], steps[1]);
    std::fflush(stdout);
}

struct Churn {
    bool on = false;
    int alive = 0;
    int interval_ms = 1;
    std::chrono::steady_clock::time_point next;
    std::string prefix;
    long created = 0;
    std::deque<xcb_window_t> windows;
} g_churn;

void ChurnStep() {
    const std::string title = g_churn.prefix + std::to_string(g_churn.created++);
    g_churn.windows.push_back(
        Create(title, static_cast<int>(g_churn.created % 40) * 20, 700, 30, 30, false, false));
    if (static_cast<int>(g_churn.windows.size()) > g_churn.alive) {
        xcb_destroy_window(c, g_churn.windows.front());
        g_churn.windows.pop_front();
    }
    xcb_flush(c);
}

}  // namespace

int main() {
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x11_fixture: no display\n");
        return 2;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::vector<Spec> specs;
    e2e::CommandLines input;
    for (;;) {
        pollfd fds[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
        poll(fds, 2, g_churn.on ? g_churn.interval_ms : 1000);
        Drain();
        // One window per interval, however often other events wake the loop.
        if (g_churn.on && std::chrono::steady_clock::now() >= g_churn.next) {
            ChurnStep();
            g_churn.next =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(g_churn.interval_ms);
        }
        if ((fds[0].revents & (POLLIN | POLLHUP)) == 0) continue;
        if (!input.Read()) break;
        while (const std::optional<std::string> next = input.Next()) {
            const std::string& line = *next;
            char word[16] = {}, gravity[16] = {};
            static char hex[140000];
            Spec spec{};
            int number = 0;
            if (std::sscanf(line.c_str(), "window %d %d %d %d %15s %139999s", &spec.x, &spec.y,
                            &spec.w, &spec.h, gravity, hex) >= 5) {
                spec.static_gravity = std::strcmp(gravity, "static") == 0;
                spec.cells = std::strcmp(gravity, "cells") == 0;
                spec.title = FromHex(hex);
                hex[0] = '\0';
                specs.push_back(spec);
            } else if (line == "go") {
                for (const Spec& s : specs) {
                    g_windows.push_back(
                        Create(s.title, s.x, s.y, s.w, s.h, s.static_gravity, s.cells));
                }
                xcb_flush(c);
                Settle(g_windows);
                std::printf("ready\n");
                std::fflush(stdout);
            } else if (line == "dump") {
                Drain();
                Dump();
            } else if (std::sscanf(line.c_str(), "churn %d %139999s %d", &number, hex,
                                   &g_churn.interval_ms) >= 2) {
                g_churn.on = true;
                g_churn.alive = number;
                g_churn.prefix = FromHex(hex);
                std::printf("churning\n");
                std::fflush(stdout);
            } else if (line == "stop") {
                g_churn.on = false;
                for (xcb_window_t w : g_churn.windows) xcb_destroy_window(c, w);
                g_churn.windows.clear();
                xcb_flush(c);
                std::printf("stopped %ld\n", g_churn.created);
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "retitle %d %139999s", &number, hex) == 2) {
                static const xcb_atom_t net_name = Atom("_NET_WM_NAME"), utf8 = Atom("UTF8_STRING");
                const std::string title = FromHex(hex);
                const auto length = static_cast<std::uint32_t>(title.size());
                const xcb_window_t w = g_windows.at(static_cast<std::size_t>(number));
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                    8, length, title.data());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, net_name, utf8, 8, length,
                                    title.data());
                xcb_flush(c);
                std::printf("retitled\n");
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "raise %d", &number) == 1) {
                const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
                xcb_configure_window(c, TopLevel(g_windows.at(static_cast<std::size_t>(number))),
                                     XCB_CONFIG_WINDOW_STACK_MODE, above);
                xcb_flush(c);
                std::printf("raised\n");
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "destroy %d", &number) == 1) {
                xcb_destroy_window(c, g_windows.at(static_cast<std::size_t>(number)));
                xcb_flush(c);
                std::printf("destroyed\n");
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "dialog %d", &number) == 1) {
                AnswerDialog(number);
            } else if (std::sscanf(line.c_str(), "adopt %139999s %d", hex, &number) == 2) {
                Adopt(FromHex(hex), number);
            } else if (std::sscanf(line.c_str(), "%15s", word) == 1) {
                std::fprintf(stderr, "x11_fixture: unknown command: %s\n", line.c_str());
            }
        }
    }
    xcb_disconnect(c);
    return 0;
}
