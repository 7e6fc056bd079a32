// The Wayland fixture's reading and driving of the compositor (wl_compositor.h): sway's
// tree and commands through swaymsg, KWin's windows through scripts that report back
// to the fixture over the session bus, GNOME Shell's through the methods of the
// test fixture's extension (gnome_fixture/body.js), and wayfire's through a blocking
// client of its IPC socket written here, each read afresh so that the tests compare
// quindarvel with what the compositor itself says.
#include "wayland/wl_compositor.h"

#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wl_fixture {

void Pump() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

namespace {

using nlohmann::json;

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

// ---- GNOME Shell, through the fixture's extension on the session bus

// A call to the extension's object; null, with the error told on standard error (the
// suite's log), when it fails. GTK's events are run meanwhile: a placement of one of
// the fixture's own windows is answered only once the fixture has drawn the new size.
GVariant* CallGnome(const char* method, GVariant* arguments) {
    struct Answer {
        bool done = false;
        GVariant* reply = nullptr;
        GError* error = nullptr;
    } answer;
    // Longer than a placement may wait in the extension (2 s).
    g_dbus_connection_call(
        g_bus, "org.gnome.Shell", "/org/quindarvel/Fixture", "org.quindarvel.Fixture", method,
        arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer data) {
            auto* a = static_cast<Answer*>(data);
            a->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &a->error);
            a->done = true;
        },
        &answer);
    while (!answer.done) g_main_context_iteration(nullptr, TRUE);
    if (answer.reply == nullptr) {
        std::fprintf(stderr, "wl_fixture: GNOME Shell's %s failed: %s\n", method,
                     answer.error != nullptr ? answer.error->message : "?");
        g_clear_error(&answer.error);
    }
    return answer.reply;
}

Scene GnomeScene() {
    Scene scene;
    GVariant* got = CallGnome("Dump", nullptr);
    if (got == nullptr) return scene;
    GVariantIter* windows = nullptr;
    const gchar* focus = nullptr;
    g_variant_get(got, "(a(siiii)&s)", &windows, &focus);
    const gchar* title = nullptr;
    gint32 x = 0, y = 0, w = 0, h = 0;
    while (g_variant_iter_next(windows, "(&siiii)", &title, &x, &y, &w, &h)) {
        scene.rects[title] = {x, y, static_cast<long>(x) + w, static_cast<long>(y) + h};
        scene.stack.emplace_back(title);
    }
    scene.focus = focus;
    g_variant_iter_free(windows);
    g_variant_unref(got);
    return scene;
}

void Gnome(const char* method, GVariant* arguments) {
    if (GVariant* reply = CallGnome(method, arguments)) g_variant_unref(reply);
}

// ---- wayfire, through its IPC socket (the ipc and ipc-rules plugins)

// One connection for the fixture's life, made again if wayfire dropped it.
int g_wayfire = -1;

bool WayfireConnect() {
    const char* path = std::getenv("WAYFIRE_SOCKET");
    sockaddr_un address{};
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    g_wayfire = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (g_wayfire >= 0 &&
        connect(g_wayfire, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    if (g_wayfire >= 0) close(g_wayfire);
    g_wayfire = -1;
    return false;
}

bool SendAll(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = send(g_wayfire, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(char* into, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = recv(g_wayfire, into + done, size - done, 0);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A request and its reply, each a 4-byte little-endian length and then that much JSON;
// null, told on standard error (the suite's log), when wayfire can't be reached.
json Wayfire(const std::string& method, const json& data) {
    const std::string body = json{{"method", method}, {"data", data}}.dump();
    std::string request(4, '\0');
    for (int i = 0; i < 4; ++i) request[i] = static_cast<char>((body.size() >> (8 * i)) & 0xff);
    request += body;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (g_wayfire < 0 && !WayfireConnect()) break;
        unsigned char length[4];
        std::string reply;
        if (SendAll(request) && ReceiveAll(reinterpret_cast<char*>(length), sizeof length)) {
            reply.resize(std::uint32_t{length[0]} | std::uint32_t{length[1]} << 8 |
                         std::uint32_t{length[2]} << 16 | std::uint32_t{length[3]} << 24);
            if (ReceiveAll(reply.data(), reply.size())) return json::parse(reply, nullptr, false);
        }
        close(g_wayfire);
        g_wayfire = -1;
    }
    std::fprintf(stderr, "wl_fixture: wayfire did not answer %s\n", method.c_str());
    return nullptr;
}

struct WayfireView {
    std::int64_t id = 0;
    std::string title;
    Seen frame, drawn;  // the outer frame ("geometry"), and all drawn with the shadows
    std::int64_t focused_at = 0;
    bool active = false;
};

Seen WayfireRect(const json& rect) {
    const long x = rect.value("x", 0L), y = rect.value("y", 0L);
    return {x, y, x + rect.value("width", 0L), y + rect.value("height", 0L)};
}

// The mapped application windows (no popups, no panels), top first: wayfire tells no
// stacking order, but focus raises and nothing in these tests lowers a window or keeps
// one on top, so the latest focused is on top, and of two mapped unfocused the later.
std::vector<WayfireView> WayfireViews() {
    std::vector<WayfireView> views;
    const json listed = Wayfire("window-rules/list-views", json::object());
    if (!listed.is_array()) return views;
    for (const json& v : listed) {
        if (v.value("role", "") != "toplevel" || v.value("type", "") != "toplevel" ||
            v.value("layer", "") != "workspace" || !v.value("mapped", false)) {
            continue;
        }
        views.push_back({v.value("id", std::int64_t{0}), v.value("title", ""),
                         WayfireRect(v.value("geometry", json::object())),
                         WayfireRect(v.value("bbox", json::object())),
                         v.value("last-focus-timestamp", std::int64_t{0}),
                         v.value("activated", false)});
    }
    std::sort(views.begin(), views.end(), [](const WayfireView& a, const WayfireView& b) {
        return a.focused_at != b.focused_at ? a.focused_at > b.focused_at : a.id > b.id;
    });
    return views;
}

std::optional<WayfireView> WayfireFind(const std::string& title) {
    for (const WayfireView& v : WayfireViews()) {
        if (v.title == title) return v;
    }
    return std::nullopt;
}

Scene WayfireScene() {
    Scene scene;
    for (const WayfireView& v : WayfireViews()) {
        scene.rects[v.title] = v.frame;
        scene.stack.push_back(v.title);
        if (v.active) scene.focus = v.title;
    }
    return scene;
}

long Width(const Seen& r) { return r.r - r.l; }
long Height(const Seen& r) { return r.b - r.t; }

// wayfire lists the frame asked for at once, before the client has drawn it: a resize is
// waited out until what the client draws changes size (within 3 s: a client that can't
// take the size draws nothing new); a move is done when asked.
void WayfirePlace(const std::string& title, long x, long y, long w, long h) {
    const std::optional<WayfireView> before = WayfireFind(title);
    if (!before) return;
    const json answer = Wayfire(
        "window-rules/configure-view",
        {{"id", before->id}, {"geometry", {{"x", x}, {"y", y}, {"width", w}, {"height", h}}}});
    if (answer.value("result", "") != "ok") {
        std::fprintf(stderr, "wl_fixture: wayfire's configure-view said %s\n",
                     answer.dump().c_str());
        return;
    }
    if (w == Width(before->frame) && h == Height(before->frame)) return;
    for (int i = 0; i < 600; ++i) {
        Pump();
        const std::optional<WayfireView> now = WayfireFind(title);
        if (!now || Width(now->drawn) != Width(before->drawn) ||
            Height(now->drawn) != Height(before->drawn)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// focus-view raises the window as it focuses it.
void WayfireRaise(const std::string& title) {
    if (const std::optional<WayfireView> view = WayfireFind(title)) {
        Wayfire("window-rules/focus-view", {{"id", view->id}});
    }
}

}  // namespace

void Listen() {
    if (Which() == Compositor::kSway || Which() == Compositor::kWayfire) return;
    g_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (Which() != Compositor::kKWin) return;
    static const char xml[] =
        "<node><interface name='org.qvtest.Fixture'><method name='report'>"
        "<arg type='s' direction='in'/></method></interface></node>";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
    g_dbus_connection_register_object(g_bus, "/fixture", info->interfaces[0], &vtable, nullptr,
                                      nullptr, nullptr);
}

// ---- either

Compositor Which() {
    if (std::getenv("SWAYSOCK") != nullptr) return Compositor::kSway;
    if (std::getenv("WAYFIRE_SOCKET") != nullptr) return Compositor::kWayfire;
    const char* named = std::getenv("QV_COMPOSITOR");
    return named != nullptr && std::strcmp(named, "gnome") == 0 ? Compositor::kGnome
                                                                : Compositor::kKWin;
}

bool Sway() { return Which() == Compositor::kSway; }

Scene Look() {
    switch (Which()) {
        case Compositor::kSway:
            return SwayScene();
        case Compositor::kGnome:
            return GnomeScene();
        case Compositor::kWayfire:
            return WayfireScene();
        case Compositor::kKWin:
            break;
    }
    return KWinScene();
}

// GNOME Shell's answer comes once the frame stands there (or 2 s passed), wayfire's
// placement once the client drew it; the caller then waits and checks as under the
// others.
void Place(const std::string& title, long x, long y, long w, long h) {
    if (Which() == Compositor::kWayfire) {
        WayfirePlace(title, x, y, w, h);
    } else if (Which() == Compositor::kGnome) {
        Gnome("Place", g_variant_new("(siiii)", title.c_str(), static_cast<gint32>(x),
                                     static_cast<gint32>(y), static_cast<gint32>(w),
                                     static_cast<gint32>(h)));
    } else if (Sway()) {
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
    if (Which() == Compositor::kWayfire) {
        WayfireRaise(title);
    } else if (Which() == Compositor::kGnome) {
        Gnome("Activate", g_variant_new("(s)", title.c_str()));
    } else if (Sway()) {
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

}  // namespace wl_fixture
