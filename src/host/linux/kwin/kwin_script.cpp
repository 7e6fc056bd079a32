// The KWin scripts' text and their reports. Strings put into a script are JSON
// literals, which JavaScript reads as its own, so no title or name can break out of
// its quotes. A report is read by ReadJsonBytes, so a title is kept as the bytes sent;
// an item that is not a window (not an object, no string id) is passed over, the
// others kept. A geometry is reported in whole pixels, as KWin 6's fractional one would
// be rounded by any program placing windows by the pixel: each edge is rounded from
// KWin's own numbers (the right one from x + width), so no edge moves by the rounding
// of another, and an exact half rounds up, toward the right and the bottom, so that a
// window of whole size keeps its size wherever it sits (rounding half away from zero
// would widen one at x = -10.5 by a pixel, and not one at 10.5). An edge beyond the
// 32-bit range stops at its end.
#include "host/linux/kwin/kwin_script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "host/linux/services/json_bytes.h"

namespace quindarvel::kwin {
namespace {

using nlohmann::json;

// Every window, and the windows bottom first, as each API gives them.
constexpr const char* kKWin5Lists = R"js(
function quindarvelAll() { return workspace.clientList(); }
function quindarvelStack() {
    var list = workspace.clientList().slice();
    list.sort(function (a, b) { return a.stackingOrder - b.stackingOrder; });
    return list;
}
)js";
constexpr const char* kKWin6Lists = R"js(
function quindarvelAll() { return workspace.windowList(); }
function quindarvelStack() {
    // Indexable, but not an Array.
    var order = workspace.stackingOrder, list = [];
    for (var i = 0; i < order.length; ++i) list.push(order[i]);
    return list;
}
)js";

// The windows top first, and how to report them: shared by both scripts.
constexpr const char* kListing = R"js(
function quindarvelWindows() {
    var list = quindarvelStack();
    var out = [];
    for (var i = list.length - 1; i >= 0; --i) {
        var w = list[i];
        if (!w || w.specialWindow || w.deleted) continue;
        var g = w.frameGeometry;
        // Neither KWin 5 nor 6 gives scripts a window's maximize state: a window that
        // fills the area KWin maximizes it to is taken as maximized.
        var maximized = false;
        try {
            var a = workspace.clientArea(KWin.MaximizeArea, w);
            maximized = !w.fullScreen && a.x === g.x && a.y === g.y && a.width === g.width &&
                        a.height === g.height;
        } catch (e) {
        }
        out.push({id: String(w.internalId), title: String(w.caption), x: g.x, y: g.y,
                  width: g.width, height: g.height, minimized: !!w.minimized,
                  maximized: maximized, fullscreen: !!w.fullScreen});
    }
    return out;
}
// Gives each window named in `placed` (by id) its frame geometry, then reports the
// windows, and again each time a placed window's frame changes (its program's answer)
// until the script is unloaded; the report says whether every placed window could be
// watched.
function quindarvelPlace(service, placed) {
    var list = quindarvelAll(), moved = [], watching = true;
    for (var i = 0; i < list.length; ++i) {
        var id = String(list[i].internalId);
        if (Object.prototype.hasOwnProperty.call(placed, id)) {
            list[i].frameGeometry = placed[id];
            moved.push(list[i]);
        }
    }
    function report() {
        callDBus(service, "/quindarvel", "org.quindarvel.Report", "Report",
                 JSON.stringify({watching: watching, windows: quindarvelWindows()}));
    }
    for (var j = 0; j < moved.length; ++j) {
        try {
            moved[j].frameGeometryChanged.connect(report);
        } catch (e) {
            watching = false;
        }
    }
    report();
}
// Reports the windows; the answer is the placements to make then, as JSON text (none
// when empty).
function quindarvelReport(service) {
    callDBus(service, "/quindarvel", "org.quindarvel.Report", "Report",
             JSON.stringify(quindarvelWindows()), function (placements) {
        if (typeof placements === "string" && placements !== "")
            quindarvelPlace(service, JSON.parse(placements));
    });
}
)js";

std::string Listing(Api api) {
    return std::string(api == Api::kKWin5 ? kKWin5Lists : kKWin6Lists) + kListing;
}

// A coordinate, 0 when absent or of another kind.
double Coordinate(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::int32_t Pixel(double v) {
    if (std::isnan(v)) return 0;
    double whole = std::floor(v);
    if (v - whole >= 0.5) whole += 1;  // exact for every double, unlike floor(v + 0.5)
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(whole < low ? low : whole > high ? high : whole);
}

// A JavaScript string literal. A byte that is not UTF-8 (no id or name KWin gives holds
// one, but a report's bytes are kept as they came) reads as U+FFFD instead of throwing.
std::string Literal(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::optional<Api> ApiOf(std::string_view support_information) {
    constexpr std::string_view kLine = "KWin version: ";
    for (std::size_t at = 0; at < support_information.size();) {
        const std::size_t end =
            std::min(support_information.find('\n', at), support_information.size());
        const std::string_view line = support_information.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kLine)) continue;
        const std::string_view version = line.substr(kLine.size());
        std::size_t digits = 0;
        while (digits < version.size() && version[digits] >= '0' && version[digits] <= '9') {
            ++digits;
        }
        if (digits == 0 || digits > 4 || (digits < version.size() && version[digits] != '.')) {
            return std::nullopt;
        }
        int major = 0;
        for (std::size_t i = 0; i < digits; ++i) major = major * 10 + (version[i] - '0');
        if (major < 5) return std::nullopt;
        return major == 5 ? Api::kKWin5 : Api::kKWin6;
    }
    return std::nullopt;
}

std::string ScriptObject(Api api, std::int32_t id) {
    return (api == Api::kKWin5 ? "/" : "/Scripting/Script") + std::to_string(id);
}

std::string ListScript(Api api, std::string_view service) {
    return Listing(api) + "quindarvelReport(" + Literal(service) + ");\n";
}

std::string PlaceScript(Api api, std::string_view service,
                        const std::vector<IdPlacement>& placements) {
    // JSON is JavaScript: the placements as a listing script is answered with them.
    return Listing(api) + "quindarvelPlace(" + Literal(service) + ", " +
           PlacementsJson(placements) + ");\n";
}

std::string PlacementsJson(const std::vector<IdPlacement>& placements) {
    json all = json::object();
    for (const auto& [id, p] : placements) {
        all[id] = {{"x", p.x}, {"y", p.y}, {"width", p.cx}, {"height", p.cy}};
    }
    return all.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool WatchesFrames(std::string_view text) {
    const std::optional<json> report = ReadJsonBytes(text);
    if (!report || !report->is_object()) return false;
    const auto watching = report->find("watching");
    return watching != report->end() && watching->is_boolean() && watching->get<bool>();
}

std::optional<std::vector<DesktopWindow>> ReadReport(std::string_view text) {
    const std::optional<json> read = ReadJsonBytes(text);
    if (!read) return std::nullopt;
    const json* report = &*read;
    if (report->is_object()) {
        const auto windows = report->find("windows");
        if (windows == report->end()) return std::nullopt;
        report = &*windows;
    }
    if (!report->is_array()) return std::nullopt;
    std::vector<DesktopWindow> windows;
    for (const json& item : *report) {
        if (!item.is_object()) continue;
        const auto id = item.find("id");
        if (id == item.end() || !id->is_string()) continue;
        DesktopWindow w{id->get<std::string>(), "", {}, 0, {}};
        if (const auto title = item.find("title"); title != item.end() && title->is_string()) {
            w.title = title->get<std::string>();
        }
        const double x = Coordinate(item, "x"), y = Coordinate(item, "y");
        w.outer = {Pixel(x), Pixel(y), Pixel(x + Coordinate(item, "width")),
                   Pixel(y + Coordinate(item, "height"))};
        w.style = BooleanField(item, "minimized") ? kWsMinimize : kWsVisible;
        if (BooleanField(item, "maximized")) w.style |= kWsMaximize;
        w.states = {false, BooleanField(item, "fullscreen"), true, true};
        windows.push_back(std::move(w));
    }
    return windows;
}

}  // namespace quindarvel::kwin
