// The X11 tests' window maker and inspector, an XCB client of its own. Protocol, one
// line each way on stdin/stdout:
//   window <x> <y> <w> <h> <nw|static|cells|min> <title hex>
//                  cells: north-west gravity, and sizes in cells of 7 x 13 pixels over
//                  a base of 4 x 4, as a terminal asks; min: north-west gravity, and a
//                  minimum size of 300 x 200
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
// It lives until stdin ends. Its requests to the display are in x11_fixture_display.cpp.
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
#include "x11/x11_fixture_display.h"

using namespace x11_fixture;

namespace {

struct Spec {
    int x, y, w, h;
    bool static_gravity;
    bool cells;
    bool minimum;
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
    g_churn.windows.push_back(Create(title, static_cast<int>(g_churn.created % 40) * 20, 700, 30,
                                     30, false, false, false));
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
                spec.minimum = std::strcmp(gravity, "min") == 0;
                spec.title = FromHex(hex);
                hex[0] = '\0';
                specs.push_back(spec);
            } else if (line == "go") {
                for (const Spec& s : specs) {
                    g_windows.push_back(
                        Create(s.title, s.x, s.y, s.w, s.h, s.static_gravity, s.cells, s.minimum));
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
