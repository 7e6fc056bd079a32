// The KWin scripts' text and their reports. Strings put into a script are JSON
// literals, which JavaScript reads as its own, so no title or name can break out of
// its quotes. A geometry is reported in whole pixels, as KWin 6's fractional one
// would be rounded by any program placing windows by the pixel.
#include "host/kwin_script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace quindarvel::kwin {
namespace {

using nlohmann::json;

// The windows top first, and how to report them: shared by both scripts.
constexpr const char* kListing = R"js(
function quindarvelWindows() {
    var list;
    if (typeof workspace.windowList === "function") {
        list = workspace.stackingOrder.slice();
    } else {
        list = workspace.clientList().slice();
        list.sort(function (a, b) { return a.stackingOrder - b.stackingOrder; });
    }
    var out = [];
    for (var i = list.length - 1; i >= 0; --i) {
        var w = list[i];
        if (!w || w.specialWindow || w.deleted) continue;
        var g = w.frameGeometry;
        out.push({id: String(w.internalId), title: String(w.caption), x: g.x, y: g.y,
                  width: g.width, height: g.height, minimized: !!w.minimized,
                  fullscreen: !!w.fullScreen});
    }
    return out;
}
function quindarvelReport(service) {
    callDBus(service, "/quindarvel", "org.quindarvel.Report", "Report",
             JSON.stringify(quindarvelWindows()));
}
)js";

// Rounds a JSON number to a whole pixel, so 800.7 becomes 801 and -0.5 becomes -1. Anything that
// is not a number (missing, null, a string) reads as 0.
std::int32_t Pixel(const json& value) {
    if (!value.is_number()) return 0;
    const double v = std::round(value.get<double>());
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // The value is held to the 32-bit range while still a double, because casting an out-of-range
    // double to int32 is undefined behaviour.
    return static_cast<std::int32_t>(v < low ? low : v > high ? high : v);
}

// True only for a key that is present and holds the boolean true: a missing key, the string "true"
// or 1 all read as false.
bool Flag(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::string ListScript(std::string_view service) {
    // The service name goes in as a JSON string literal, so any quote or backslash in it is
    // escaped.
    return std::string(kListing) + "quindarvelReport(" + json(std::string(service)).dump() + ");\n";
}

std::string PlaceScript(std::string_view service, const std::vector<Placement>& placements) {
    std::string geometries;
    for (const Placement& p : placements) {
        // Each placement becomes one entry of a JavaScript object literal keyed by its JSON-quoted
        // id, e.g. `"w1": {x: 10, y: 20, width: 300, height: 200},`. A trailing comma is legal
        // there, and for a repeated id the later entry wins.
        geometries += "    " + json(p.id).dump() + ": {x: " + std::to_string(p.x) +
                      ", y: " + std::to_string(p.y) + ", width: " + std::to_string(p.cx) +
                      ", height: " + std::to_string(p.cy) + "},\n";
    }
    // The placing function runs before quindarvelReport, so the report shows the geometries just
    // set. hasOwnProperty keeps an id such as "toString" from matching an inherited property.
    return std::string(kListing) + "var quindarvelPlaced = {\n" + geometries + "};\n" +
           R"js((function () {
    var list = typeof workspace.windowList === "function" ? workspace.windowList()
                                                          : workspace.clientList();
    for (var i = 0; i < list.length; ++i) {
        var id = String(list[i].internalId);
        if (Object.prototype.hasOwnProperty.call(quindarvelPlaced, id)) {
            list[i].frameGeometry = quindarvelPlaced[id];
        }
    }
})();
)js" + "quindarvelReport(" +
           json(std::string(service)).dump() + ");\n";
}

std::optional<std::vector<Window>> ReadReport(std::string_view text) {
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // array and so yields nullopt.
    const json report = json::parse(text, nullptr, false);
    if (!report.is_array()) return std::nullopt;
    std::vector<Window> windows;
    for (const json& item : report) {
        // One bad item rejects the whole report. A missing title stays empty, and an empty array
        // gives an empty list rather than nullopt.
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) {
            return std::nullopt;
        }
        Window w;
        w.id = item["id"].get<std::string>();
        if (item.contains("title") && item["title"].is_string()) {
            w.title = item["title"].get<std::string>();
        }
        const std::int32_t x = Pixel(item.value("x", json())), y = Pixel(item.value("y", json()));
        // The far edge is summed in 64 bits and capped at the 32-bit maximum. For example, x
        // 2147483000 with width 1000 gives a right edge of 2147483647.
        const std::int64_t right = std::int64_t{x} + Pixel(item.value("width", json()));
        const std::int64_t bottom = std::int64_t{y} + Pixel(item.value("height", json()));
        constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
        w.outer = {x, y, static_cast<std::int32_t>(std::min(right, high)),
                   static_cast<std::int32_t>(std::min(bottom, high))};
        w.minimized = Flag(item, "minimized");
        w.fullscreen = Flag(item, "fullscreen");
        windows.push_back(std::move(w));
    }
    return windows;
}

}  // namespace quindarvel::kwin
