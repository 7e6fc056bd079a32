// The Wayland tests' window maker and inspector: small GTK windows, and what the
// compositor says of them, read its own way (independently of quindarvel): under sway
// through swaymsg, under KWin through scripts of its own loaded over the session bus.
// Protocol, one line each way on stdin/stdout:
//   window <w> <h> <title hex> [<min w> <min h>]   a window to make, of that client
//                  size, with that minimum client size when given (the compositor hears
//                  of it as the program's minimum, as xdg_toplevel's set_min_size)
//   go             makes and shows the windows listed so far; answers "ready" once the
//                  compositor lists each of them and holds them still
//   place <i> <x> <y> <w> <h>   gives own window i that outer rectangle (the frame users
//                  see) through the compositor; answers "placed" once it stands there
//   raise <i>      activates own window i, which raises it; answers "raised"
//   maximize <i>, fullscreen <i>   has own window i ask to be maximized, or full screen;
//                  answers "maximized" or "fullscreen" once the compositor has answered
//                  and holds the windows still
//   adopt <hex>    waits (up to 20 s) for another program's window with that title and
//                  takes it as its next own window; answers "adopted <i>" or "noadopt"
//   dump           answers "win <i> <i> <l> <t> <r> <b>" per own window (its index twice,
//                  as the other fixtures give an index and an id; its outer rectangle),
//                  "stack <i...>" top to bottom, "focus <i>" (-1 for none), then "end"
// It lives until stdin ends.
#include <gtk/gtk.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fixture_lines.h"

namespace {

using nlohmann::json;

struct Seen {
    long l = 0, t = 0, r = 0, b = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// What the compositor says of the own windows: rectangles by title, the titles top to
// bottom, the focused one's title.
struct Scene {
    std::map<std::string, Seen> rects;
    std::vector<std::string> stack;
    std::string focus;
};

std::vector<std::string> g_titles;
std::vector<GtkWidget*> g_widgets;  // own windows made here, by index; null if adopted

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

void Pump() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// ---- sway, through swaymsg

std::string Swaymsg(const std::string& arguments) {
    std::string out;
    if (FILE* pipe = popen(("swaymsg " + arguments + " 2>&1").c_str(), "r")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

const json& Arr(const json& node, const char* key) {
    static const json none = json::array();
    const auto it = node.find(key);
    return it != node.end() && it->is_array() ? *it : none;
}

void SwayCollect(const json& node, bool floating, Scene& scene, std::map<std::string, long>& ids,
                 std::vector<std::string>& tiled) {
    const json& nodes = Arr(node, "nodes");
    if (nodes.empty() && node.contains("name") && node["name"].is_string()) {
        const std::string title = node["name"];
        const json& rect = node["rect"];
        const long bar = node["deco_rect"]["height"];
        const long x = rect["x"], y = rect["y"].get<long>() - bar;
        scene.rects[title] = {x, y, x + rect["width"].get<long>(),
                              y + bar + rect["height"].get<long>()};
        ids[title] = node["id"];
        if (node.value("focused", false)) scene.focus = title;
        if (floating) {
            scene.stack.push_back(title);
        } else {
            tiled.push_back(title);
        }
        return;
    }
    for (const json& child : nodes) SwayCollect(child, false, scene, ids, tiled);
}

Scene SwayScene(std::map<std::string, long>* ids_out = nullptr) {
    Scene scene;
    std::map<std::string, long> ids;
    const json tree = json::parse(Swaymsg("-r -t get_tree"), nullptr, false);
    std::vector<const json*> todo = {&tree};
    while (!todo.empty()) {
        const json& node = *todo.back();
        todo.pop_back();
        if (!node.is_object()) continue;
        if (node.value("type", "") == "workspace") {
            std::vector<std::string> tiled;
            const json& floating = Arr(node, "floating_nodes");
            for (auto it = floating.rbegin(); it != floating.rend(); ++it) {
                SwayCollect(*it, true, scene, ids, tiled);
            }
            for (const json& child : Arr(node, "nodes")) {
                SwayCollect(child, false, scene, ids, tiled);
            }
            scene.stack.insert(scene.stack.end(), tiled.begin(), tiled.end());
            continue;
        }
        for (const json& child : Arr(node, "nodes")) todo.push_back(&child);
    }
    if (ids_out != nullptr) *ids_out = ids;
    return scene;
}

// ---- KWin, through its scripting interface on the session bus

GDBusConnection* g_bus;
std::optional<std::string> g_report;

void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    if (std::strcmp(method, "report") == 0) {
        const gchar* text = nullptr;
        g_variant_get(parameters, "(&s)", &text);
        g_report = text;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void KWinListen() {
    g_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    static const char xml[] =
        "<node><interface name='org.qvtest.Fixture'><method name='report'>"
        "<arg type='s' direction='in'/></method></interface></node>";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
    g_dbus_connection_register_object(g_bus, "/fixture", info->interfaces[0], &vtable, nullptr,
                                      nullptr, nullptr);
}

GVariant* CallKWin(const char* path, const char* interface, const char* method,
                   GVariant* arguments) {
    return g_dbus_connection_call_sync(g_bus, "org.kde.KWin", path, interface, method, arguments,
                                       nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

// Runs the body (JavaScript that may use `list`, bottom to top, and `report(value)`).
std::string KWinScript(const std::string& body) {
    static int serial = 0;
    const std::string path = std::string(g_get_tmp_dir()) + "/qvtest-fixture-" +
                             std::to_string(getpid()) + "-" + std::to_string(serial) + ".js";
    const std::string name = "qvtest-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    const std::string script =
        "var kwin6 = typeof workspace.windowList === 'function';\n"
        "var list = kwin6 ? workspace.stackingOrder.slice() : workspace.clientList().slice();\n"
        "if (!kwin6) list.sort(function (a, b) { return a.stackingOrder - b.stackingOrder; });\n"
        "function report(value) { callDBus('" +
        std::string(g_dbus_connection_get_unique_name(g_bus)) +
        "', '/fixture', 'org.qvtest.Fixture', 'report', JSON.stringify(value)); }\n" + body;
    g_file_set_contents(path.c_str(), script.c_str(), -1, nullptr);
    g_report.reset();
    if (GVariant* id = CallKWin("/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                g_variant_new("(ss)", path.c_str(), name.c_str()))) {
        gint32 number = -1;
        g_variant_get(id, "(i)", &number);
        g_variant_unref(id);
        GVariant* ran =
            CallKWin(("/" + std::to_string(number)).c_str(), "org.kde.kwin.Script", "run", nullptr);
        if (ran == nullptr) {
            ran = CallKWin(("/Scripting/Script" + std::to_string(number)).c_str(),
                           "org.kde.kwin.Script", "run", nullptr);
        }
        if (ran != nullptr) g_variant_unref(ran);
        for (int i = 0; i < 5000 && !g_report; ++i) {
            Pump();
            if (!g_report) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (GVariant* done = CallKWin("/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                                  g_variant_new("(s)", name.c_str()))) {
        g_variant_unref(done);
    }
    std::remove(path.c_str());
    return g_report.value_or("null");
}

std::string JsString(const std::string& s) { return json(s).dump(); }

Scene KWinScene() {
    Scene scene;
    const json got = json::parse(KWinScript(R"js(
var out = {windows: [], active: ""};
for (var i = list.length - 1; i >= 0; --i) {
    var g = list[i].frameGeometry;
    out.windows.push({title: String(list[i].caption), x: Math.round(g.x), y: Math.round(g.y),
                      width: Math.round(g.width), height: Math.round(g.height)});
}
var active = kwin6 ? workspace.activeWindow : workspace.activeClient;
if (active) out.active = String(active.caption);
report(out);
)js"),
                                 nullptr, false);
    if (!got.is_object()) return scene;
    for (const json& w : got["windows"]) {
        const std::string title = w["title"];
        const long x = w["x"], y = w["y"];
        scene.rects[title] = {x, y, x + w["width"].get<long>(), y + w["height"].get<long>()};
        scene.stack.push_back(title);
    }
    scene.focus = got["active"];
    return scene;
}

// ---- either

bool Sway() { return std::getenv("SWAYSOCK") != nullptr; }

Scene Look() { return Sway() ? SwayScene() : KWinScene(); }

void Place(const std::string& title, long x, long y, long w, long h) {
    if (Sway()) {
        std::map<std::string, long> ids;
        SwayScene(&ids);
        Swaymsg(Quote("[con_id=" + std::to_string(ids[title]) + "] resize set width " +
                      std::to_string(w) + " px height " + std::to_string(h) +
                      " px, move absolute position " + std::to_string(x) + " px " +
                      std::to_string(y) + " px"));
    } else {
        KWinScript("for (var i = 0; i < list.length; ++i) if (String(list[i].caption) === " +
                   JsString(title) + ") list[i].frameGeometry = {x: " + std::to_string(x) +
                   ", y: " + std::to_string(y) + ", width: " + std::to_string(w) +
                   ", height: " + std::to_string(h) + "};\nreport(0);\n");
    }
}

void Raise(const std::string& title) {
    if (Sway()) {
        std::map<std::string, long> ids;
        SwayScene(&ids);
        Swaymsg(Quote("[con_id=" + std::to_string(ids[title]) + "] focus"));
    } else {
        KWinScript("for (var i = 0; i < list.length; ++i) if (String(list[i].caption) === " +
                   JsString(title) +
                   ") { if (kwin6) workspace.activeWindow = list[i]; else workspace.activeClient "
                   "= list[i]; }\nreport(0);\n");
    }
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
    if (!Sway()) KWinListen();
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
                    }
                    gtk_widget_show_all(window);
                    g_widgets.push_back(window);
                    g_titles.push_back(s.title);
                }
                specs.clear();
                Settle();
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
