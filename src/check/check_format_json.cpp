// The check's report and window list as JSON for scripts: one UTF-8 object (or list),
// built and written by nlohmann's library, with the escapes the report has always had.
// The text for people, and the host text's UTF-8 forms used here, are in
// check_format.cpp. Nothing here asks the host anything.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check_format.h"

namespace quindarvel::check {
namespace {

using namespace std::string_view_literals;
using Json = nlohmann::ordered_json;  // keys in the order they are written

// nlohmann's dump writes U+0008 and U+000C as \b and \f, and the other control
// characters with lower-case hexadecimal digits (\u001b); the report has always
// written each of them as \u and four upper-case digits, and scripts that compare it
// as text should not see it change. Every backslash in the dump begins an escape inside
// a string, so one pass over it finds them all.
std::string ReportEscapes(const std::string& dumped) {
    std::string out;
    out.reserve(dumped.size() + 1);
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        if (dumped[i] != '\\') {
            out.push_back(dumped[i]);
            continue;
        }
        const char kind = dumped[++i];
        if (kind == 'b') {
            out.append("\\u0008"sv);
        } else if (kind == 'f') {
            out.append("\\u000C"sv);
        } else if (kind == 'u') {
            out.append("\\u"sv);
            for (const char digit : std::string_view(dumped).substr(i + 1, 4)) {
                out.push_back(digit >= 'a' && digit <= 'f' ? static_cast<char>(digit - 0x20)
                                                           : digit);
            }
            i += 4;
        } else {
            out.push_back('\\');
            out.push_back(kind);
        }
    }
    return out;
}

// A string of any bytes, made valid UTF-8 first: the library writes nothing else.
Json JsonString(std::string_view utf8) { return ValidUtf8(utf8); }

Json JsonRect(const WindowRect& r) {
    Json rect = Json::array();
    for (const std::int32_t edge : {r.left, r.top, r.right, r.bottom}) rect.push_back(edge);
    return rect;
}

Json JsonHint(const std::string& hint) { return hint.empty() ? Json() : JsonString(hint); }

// Counts as the signed 64-bit numbers they have always been written as.
Json JsonCount(std::uint64_t count) { return static_cast<std::int64_t>(count); }

// A member after those before it, its key not looked for first: each is written once.
// One call for each (where a list of them would be built in line) keeps the check
// program within its size.
void Put(Json& object, const char* key, Json value) {
    object.get_ref<Json::object_t&>().emplace_back(key, std::move(value));
}

Json JsonWindow(const WindowInfo& w, ToUtf8 to_utf8) {
    Json o = Json::object();
    Put(o, "handle", w.handle);
    Put(o, "title", JsonString(to_utf8(w.title)));
    Put(o, "hidden", w.hidden);
    Put(o, "minimized", w.minimized);
    Put(o, "maximized", w.maximized);
    Put(o, "full_screen", w.full_screen);
    Put(o, "tiled", w.tiled);
    Put(o, "rect", JsonRect(w.rect));
    return o;
}

std::string Dump(const Json& value) {
    std::string out = ReportEscapes(value.dump());
    out.push_back('\n');
    return out;
}

}  // namespace

std::string FormatJson(const Report& report, ToUtf8 to_utf8) {
    Json entries = Json::array();
    for (const EntryReport& e : report.entries) {
        Json entry = Json::object();
        Put(entry, "line", JsonCount(e.line));
        Put(entry, "pattern", JsonString(to_utf8(e.pattern)));
        Put(entry, "percentage", e.percentage);
        Put(entry, "matches", JsonCount(e.matches));
        Put(entry, "window", e.window ? JsonWindow(*e.window, to_utf8) : Json());
        Put(entry, "new_rect", e.new_rect ? JsonRect(*e.new_rect) : Json());
        Put(entry, "hint", JsonHint(e.hint));
        entries.push_back(std::move(entry));
    }
    Json error;
    if (report.error) {
        const ErrorReport& failure = *report.error;
        const ReportPlaces& in = failure.reported_in;
        Json places = Json::array();
        for (const auto& [shown, name] : {std::pair{in.box, "box"},
                                          {in.standard_error, "standard error"},
                                          {in.notification, "notification"},
                                          {in.dialog, "dialog"}}) {
            if (shown) places.push_back(name);
        }
        error = Json::object();
        Put(error, "line", failure.line ? JsonCount(*failure.line) : Json());
        Put(error, "kind", JsonString(failure.kind));
        Put(error, "message", JsonString(to_utf8(failure.message)));
        Put(error, "hint", JsonHint(failure.hint));
        Put(error, "reported_in", std::move(places));
    }
    Json out = Json::object();
    Put(out, "config", JsonString(to_utf8(report.config)));
    Put(out, "opened", report.opened);
    Put(out, "entries", std::move(entries));
    Put(out, "error", std::move(error));
    Put(out, "status", report.status);
    return Dump(out);
}

std::string FormatWindowsJson(const std::vector<WindowInfo>& windows, ToUtf8 to_utf8) {
    Json list = Json::array();
    for (const WindowInfo& w : windows) list.push_back(JsonWindow(w, to_utf8));
    return Dump(list);
}

}  // namespace quindarvel::check
