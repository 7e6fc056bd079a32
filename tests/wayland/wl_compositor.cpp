// The Wayland fixture's reading and driving of the compositor (wl_compositor.h): sway's
// tree and commands through swaymsg, KWin's windows through scripts that report back
// to the fixture over the session bus, and GNOME Shell's through the methods of the
// test fixture's extension (gnome_fixture/body.js), each read afresh so that
// the tests compare quindarvel with what the compositor itself says.
#include "wayland/wl_compositor.h"

#include <gtk/gtk.h>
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

}  // namespace

void Listen() {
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
        case Compositor::kKWin:
            break;
    }
    return KWinScene();
}

// GNOME Shell's answer comes once the frame stands there (or 2 s passed); the caller
// then waits and checks as under the others.
void Place(const std::string& title, long x, long y, long w, long h) {
    if (Which() == Compositor::kGnome) {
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
    if (Which() == Compositor::kGnome) {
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
