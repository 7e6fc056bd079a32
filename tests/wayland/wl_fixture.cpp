// The Wayland tests' window maker and inspector: small GTK windows, and what the
// compositor says of them, read its own way (independently of quindarvel): under sway
// through swaymsg, under KWin through scripts of its own loaded over the session bus,
// under GNOME Shell through a test-only extension of its own (gnome_fixture/), under
// wayfire through its IPC socket.
// Protocol, one line each way on stdin/stdout:
//   window <w> <h> <title hex> [<min w> <min h>]   a window to make, of that client
//                  size, with that minimum client size when given (the compositor hears
//                  of it as the program's minimum, as xdg_toplevel's set_min_size)
//   go             makes and shows the windows listed so far; answers "ready" once the
//                  compositor lists each of them and holds them still
//   place <i> <x> <y> <w> <h>   gives own window i that outer rectangle (the frame users
//                  see) through the compositor; answers "placed" once it stands there
//   raise <i>      activates own window i, which raises it; answers "raised"
//   close <i>      destroys own window i; answers "closed" at once, without waiting for
//                  the compositor (the dump then gives it zeros once it is gone)
//   maximize <i>, fullscreen <i>   has own window i ask to be maximized, or full screen;
//                  answers "maximized" or "fullscreen" once the compositor has answered
//                  and holds the windows still
//   adopt <hex>    waits (up to 20 s) for another program's window with that title and
//                  takes it as its next own window; answers "adopted <i>" or "noadopt"
//   dump           answers "win <i> <i> <l> <t> <r> <b>" per own window (its index twice,
//                  as the other fixtures give an index and an id; its outer rectangle),
//                  "stack <i...>" top to bottom, "focus <i>" (-1 for none), then "end"
// It lives until stdin ends. What it sees of the compositor, and asks of it, is in
// wl_compositor.cpp.
#include <gtk/gtk.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fixture_lines.h"
#include "wayland/wl_compositor.h"

using namespace wl_fixture;

namespace {

std::vector<std::string> g_titles;
std::vector<GtkWidget*> g_widgets;  // own windows made here, by index; null if adopted

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Waits, up to ten seconds, until every own window is listed and the scene has held
// still for a while.
void Settle() {
    std::optional<Scene> last;
    int still = 0;
    for (int i = 0; i < 500 && still < 10; ++i) {
        Pump();
        const Scene now = Look();
        bool all = true;
        for (const std::string& t : g_titles) all = all && now.rects.count(t) != 0;
        still = all && last && last->rects == now.rects && last->stack == now.stack ? still + 1 : 0;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int Index(const std::string& title) {
    for (std::size_t i = 0; i < g_titles.size(); ++i) {
        if (g_titles[i] == title) return static_cast<int>(i);
    }
    return -1;
}

// Under GNOME Shell and wayfire a GTK window draws its own title bar and shadow, and GTK
// takes a minimum from geometry hints as one that includes the shadow, which the frame
// the compositor sees excludes: the hints are given again, widened by the shadow each
// window turned out to have, so that the compositor hears of the minimum asked for (as
// xdg_toplevel's set_min_size), as sway and KWin do.
struct Minimum {
    std::size_t index;
    int width, height;
};

void HoldToMinimumWhereGtkDrawsTheFrame(const std::vector<Minimum>& minimums) {
    const bool own_frame = Which() == Compositor::kGnome || Which() == Compositor::kWayfire;
    if (!own_frame || minimums.empty()) return;
    const Scene now = Look();
    for (const Minimum& min : minimums) {
        const std::size_t i = min.index;
        const auto frame = now.rects.find(g_titles[i]);
        if (frame == now.rects.end()) continue;
        GdkWindow* surface = gtk_widget_get_window(g_widgets[i]);
        GdkGeometry hints{};
        hints.min_width = min.width + gdk_window_get_width(surface) -
                          static_cast<int>(frame->second.r - frame->second.l);
        hints.min_height = min.height + gdk_window_get_height(surface) -
                           static_cast<int>(frame->second.b - frame->second.t);
        gtk_window_set_geometry_hints(GTK_WINDOW(g_widgets[i]), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    Settle();
}

void Dump() {
    const Scene s = Look();
    for (std::size_t i = 0; i < g_titles.size(); ++i) {
        const auto it = s.rects.find(g_titles[i]);
        const Seen r = it != s.rects.end() ? it->second : Seen{};
        std::printf("win %zu %zu %ld %ld %ld %ld\n", i, i, r.l, r.t, r.r, r.b);
    }
    std::printf("stack");
    for (const std::string& t : s.stack) {
        if (Index(t) >= 0) std::printf(" %d", Index(t));
    }
    std::printf("\nfocus %d\nend\n", Index(s.focus));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Listen();
    struct Spec {
        int w, h;
        std::string title;
        int min_w, min_h;  // 0: no minimum of the window's own
    };
    std::vector<Spec> specs;
    e2e::CommandLines input;
    for (;;) {
        Pump();
        pollfd fd = {0, POLLIN, 0};
        if (poll(&fd, 1, 10) <= 0) continue;
        if (!input.Read()) break;
        while (const std::optional<std::string> next = input.Next()) {
            const std::string& line = *next;
            char hex[1024] = {};
            int i = 0, w = 0, h = 0, min_w = 0, min_h = 0;
            long x = 0, y = 0;
            if (std::sscanf(line.c_str(), "window %d %d %1023s %d %d", &w, &h, hex, &min_w,
                            &min_h) >= 3) {
                specs.push_back({w, h, FromHex(hex), min_w, min_h});
            } else if (line == "go") {
                std::vector<Minimum> minimums;
                for (const Spec& s : specs) {
                    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
                    gtk_window_set_title(GTK_WINDOW(window), s.title.c_str());
                    gtk_window_set_default_size(GTK_WINDOW(window), s.w, s.h);
                    if (s.min_w > 0 && s.min_h > 0) {
                        GdkGeometry hints{};
                        hints.min_width = s.min_w;
                        hints.min_height = s.min_h;
                        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints,
                                                      GDK_HINT_MIN_SIZE);
                        minimums.push_back({g_widgets.size(), s.min_w, s.min_h});
                    }
                    gtk_widget_show_all(window);
                    g_widgets.push_back(window);
                    g_titles.push_back(s.title);
                }
                specs.clear();
                Settle();
                HoldToMinimumWhereGtkDrawsTheFrame(minimums);
                std::printf("ready\n");
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "place %d %ld %ld %d %d", &i, &x, &y, &w, &h) ==
                       5) {
                const std::string& title = g_titles.at(static_cast<std::size_t>(i));
                Place(title, x, y, w, h);
                for (int k = 0; k < 100; ++k) {
                    Pump();
                    if (Look().rects[title] == Seen{x, y, x + w, y + h}) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                Settle();
                std::printf("placed\n");
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "maximize %d", &i) == 1 ||
                       std::sscanf(line.c_str(), "fullscreen %d", &i) == 1) {
                const bool full = line.rfind("fullscreen", 0) == 0;
                GtkWindow* window = GTK_WINDOW(g_widgets.at(static_cast<std::size_t>(i)));
                const Scene before = Look();
                if (full) {
                    gtk_window_fullscreen(window);
                } else {
                    gtk_window_maximize(window);
                }
                const std::string& title = g_titles.at(static_cast<std::size_t>(i));
                for (int k = 0; k < 100; ++k) {
                    Pump();
                    if (!(Look().rects[title] == before.rects.at(title))) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                Settle();
                std::printf(full ? "fullscreen\n" : "maximized\n");
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "close %d", &i) == 1) {
                GtkWidget*& window = g_widgets.at(static_cast<std::size_t>(i));
                if (window != nullptr) gtk_widget_destroy(window);
                window = nullptr;
                gdk_display_flush(gdk_display_get_default());
                Pump();
                std::printf("closed\n");
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "raise %d", &i) == 1) {
                Raise(g_titles.at(static_cast<std::size_t>(i)));
                Settle();
                std::printf("raised\n");
                std::fflush(stdout);
            } else if (std::sscanf(line.c_str(), "adopt %1023s", hex) == 1) {
                const std::string title = FromHex(hex);
                bool seen = false;
                for (int k = 0; k < 1000 && !seen; ++k) {
                    Pump();
                    seen = Look().rects.count(title) != 0;
                    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                if (seen) {
                    g_titles.push_back(title);
                    g_widgets.push_back(nullptr);
                    Settle();
                    std::printf("adopted %zu\n", g_titles.size() - 1);
                } else {
                    std::printf("noadopt\n");
                }
                std::fflush(stdout);
            } else if (line == "dump") {
                Pump();
                Dump();
            }
        }
    }
    return 0;
}
