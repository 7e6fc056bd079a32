// The check's two ways of writing what it found. Everything is appended to one
// string, numbers digit by digit, so that a report costs few calls into the C library
// (the check promises to cost no more calls into the system than a run); nothing here
// asks the host anything.
#include "check/check_format.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"

namespace quindarvel::check {
namespace {

using namespace std::string_view_literals;

void AppendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    // Through the magnitude as unsigned, so that the lowest value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    out.append(at, static_cast<std::size_t>(end - at));
}

void AppendHex(std::string& out, std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out.push_back("0123456789ABCDEF"[(value >> shift) & 0xF]);
    }
}

// For people: control bytes made visible, the rest as it is.
void AppendVisible(std::string& out, std::string_view utf8) {
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            out.append("\\t"sv);
        } else if (c == '\n') {
            out.append("\\n"sv);
        } else if (c == '\r') {
            out.append("\\r"sv);
        } else if (byte < 0x20 || byte == 0x7F) {
            out.append("\\x"sv);
            AppendHex(out, byte, 2);
        } else {
            out.push_back(c);
        }
    }
}

void AppendQuoted(std::string& out, std::string_view host_text, ToUtf8 to_utf8) {
    out.push_back('"');
    AppendVisible(out, ValidUtf8(to_utf8(host_text)));
    out.push_back('"');
}

void AppendRect(std::string& out, const WindowRect& r) {
    out.push_back('(');
    AppendNumber(out, r.left);
    out.push_back(',');
    AppendNumber(out, r.top);
    out.append(")-("sv);
    AppendNumber(out, r.right);
    out.push_back(',');
    AppendNumber(out, r.bottom);
    out.append("), "sv);
    AppendNumber(out, std::int64_t{r.right} - r.left);
    out.append(" x "sv);
    AppendNumber(out, std::int64_t{r.bottom} - r.top);
}

void AppendWindow(std::string& out, const WindowInfo& w, ToUtf8 to_utf8) {
    out.append("0x"sv);
    AppendHex(out, w.handle, 8);
    out.push_back(' ');
    AppendQuoted(out, w.title, to_utf8);
    bool first = true;
    for (const auto& [on, name] :
         {std::pair{w.hidden, "hidden"sv}, std::pair{w.minimized, "minimized"sv},
          std::pair{w.maximized, "maximized"sv}, std::pair{w.full_screen, "full screen"sv},
          std::pair{w.tiled, "tiled"sv}}) {
        if (!on) continue;
        out.append(first ? " ["sv : ", "sv);
        out.append(name);
        first = false;
    }
    if (!first) out.push_back(']');
    out.push_back(' ');
    AppendRect(out, w.rect);
}

// JSON: a string of any bytes, as valid UTF-8 with the characters JSON requires escaped.
void AppendJsonString(std::string& out, std::string_view utf8) {
    out.push_back('"');
    for (const char c : ValidUtf8(utf8)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out.append("\\n"sv);
        } else if (c == '\t') {
            out.append("\\t"sv);
        } else if (c == '\r') {
            out.append("\\r"sv);
        } else if (byte < 0x20) {
            out.append("\\u"sv);
            AppendHex(out, byte, 4);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

void AppendJsonRect(std::string& out, const WindowRect& r) {
    out.push_back('[');
    AppendNumber(out, r.left);
    out.push_back(',');
    AppendNumber(out, r.top);
    out.push_back(',');
    AppendNumber(out, r.right);
    out.push_back(',');
    AppendNumber(out, r.bottom);
    out.push_back(']');
}

void AppendJsonHint(std::string& out, const std::string& hint) {
    if (hint.empty()) {
        out.append("null"sv);
    } else {
        AppendJsonString(out, hint);
    }
}

void AppendJsonWindow(std::string& out, const WindowInfo& w, ToUtf8 to_utf8) {
    const auto flag = [](bool on) { return on ? "true"sv : "false"sv; };
    out.append("{\"handle\":"sv);
    AppendNumber(out, w.handle);
    out.append(",\"title\":"sv);
    AppendJsonString(out, to_utf8(w.title));
    out.append(",\"hidden\":"sv);
    out.append(flag(w.hidden));
    out.append(",\"minimized\":"sv);
    out.append(flag(w.minimized));
    out.append(",\"maximized\":"sv);
    out.append(flag(w.maximized));
    out.append(",\"full_screen\":"sv);
    out.append(flag(w.full_screen));
    out.append(",\"tiled\":"sv);
    out.append(flag(w.tiled));
    out.append(",\"rect\":"sv);
    AppendJsonRect(out, w.rect);
    out.push_back('}');
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            out.append("\xEF\xBF\xBD"sv);
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

std::string EscapedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            out.append("\\x"sv);
            AppendHex(out, static_cast<unsigned char>(text.front()), 2);
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

std::string FormatText(const Report& report, ToUtf8 to_utf8) {
    std::string out;
    if (report.config.empty()) {
        out.append(
            "The configuration's path beside this program can't be made (the program's own "
            "path is too long, or can't be had): a run would read no file, change nothing and "
            "end with status 0.\n"sv);
        return out;
    }
    out.append("Configuration: "sv);
    AppendVisible(out, ValidUtf8(to_utf8(report.config)));
    out.push_back('\n');
    if (!report.opened) {
        out.append(
            "It can't be opened (it is missing, or not a readable file): a run would change "
            "nothing, show nothing and end with status 0.\n"sv);
        return out;
    }
    for (const EntryReport& e : report.entries) {
        out.append("\nline "sv);
        AppendNumber(out, static_cast<std::int64_t>(e.line));
        out.append(": "sv);
        AppendQuoted(out, e.pattern, to_utf8);
        out.append(" by "sv);
        AppendNumber(out, e.percentage);
        out.append(" %\n"sv);
        if (!e.window) {
            out.append("  no window: nothing happens\n"sv);
        } else {
            out.append("  "sv);
            AppendNumber(out, static_cast<std::int64_t>(e.matches));
            out.append(e.matches == 1 ? " window matches: "sv : " windows match; the last: "sv);
            AppendWindow(out, *e.window, to_utf8);
            out.push_back('\n');
            if (e.new_rect) {
                out.append("  becomes "sv);
                AppendRect(out, *e.new_rect);
                out.push_back('\n');
            }
        }
        if (!e.hint.empty()) {
            out.append("  hint: "sv);
            out.append(e.hint);
            out.push_back('\n');
        }
    }
    if (report.entries.empty() && !report.error) out.append("\nThe file holds no entry.\n"sv);
    if (!report.error) {
        out.append("\nThe run would end with status 0.\n"sv);
        return out;
    }
    const ErrorReport& error = *report.error;
    out.push_back('\n');
    if (error.line) {
        out.append("line "sv);
        AppendNumber(out, static_cast<std::int64_t>(*error.line));
        out.append(": "sv);
    }
    out.append(error.kind);
    out.append(": "sv);
    AppendVisible(out, ValidUtf8(to_utf8(error.message)));
    out.push_back('\n');
    if (!error.hint.empty()) {
        out.append("  hint: "sv);
        out.append(error.hint);
        out.push_back('\n');
    }
    out.append("\nThe run would stop here, report this "sv);
    out.append(ReportPlacesText(error.reported_in));
    out.append(" and end with status 1.\n"sv);
    return out;
}

std::string ReportPlacesText(const ReportPlaces& in) {
    std::vector<std::string_view> places;
    if (in.box) places.push_back("in the \"Application Error\" box"sv);
    if (in.standard_error) places.push_back("on standard error"sv);
    if (in.notification) places.push_back("as a desktop notification"sv);
    if (in.dialog) places.push_back("in an \"Application Error\" dialog on the X display"sv);
    std::string text;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text.append(i + 1 == places.size() ? " and "sv : ", "sv);
        text.append(places[i]);
    }
    return text;
}

std::string FormatJson(const Report& report, ToUtf8 to_utf8) {
    std::string out = "{\"config\":";
    AppendJsonString(out, to_utf8(report.config));
    out.append(",\"opened\":"sv);
    out.append(report.opened ? "true"sv : "false"sv);
    out.append(",\"entries\":["sv);
    for (std::size_t i = 0; i < report.entries.size(); ++i) {
        const EntryReport& e = report.entries[i];
        if (i > 0) out.push_back(',');
        out.append("{\"line\":"sv);
        AppendNumber(out, static_cast<std::int64_t>(e.line));
        out.append(",\"pattern\":"sv);
        AppendJsonString(out, to_utf8(e.pattern));
        out.append(",\"percentage\":"sv);
        AppendNumber(out, e.percentage);
        out.append(",\"matches\":"sv);
        AppendNumber(out, static_cast<std::int64_t>(e.matches));
        out.append(",\"window\":"sv);
        if (e.window) {
            AppendJsonWindow(out, *e.window, to_utf8);
        } else {
            out.append("null"sv);
        }
        out.append(",\"new_rect\":"sv);
        if (e.new_rect) {
            AppendJsonRect(out, *e.new_rect);
        } else {
            out.append("null"sv);
        }
        out.append(",\"hint\":"sv);
        AppendJsonHint(out, e.hint);
        out.push_back('}');
    }
    out.append("],\"error\":"sv);
    if (report.error) {
        const ErrorReport& error = *report.error;
        out.append("{\"line\":"sv);
        if (error.line) {
            AppendNumber(out, static_cast<std::int64_t>(*error.line));
        } else {
            out.append("null"sv);
        }
        out.append(",\"kind\":"sv);
        AppendJsonString(out, error.kind);
        out.append(",\"message\":"sv);
        AppendJsonString(out, to_utf8(error.message));
        out.append(",\"hint\":"sv);
        AppendJsonHint(out, error.hint);
        out.append(",\"reported_in\":["sv);
        const ReportPlaces& in = error.reported_in;
        bool first = true;
        for (const auto& [shown, name] : {std::pair{in.box, "box"sv},
                                          {in.standard_error, "standard error"sv},
                                          {in.notification, "notification"sv},
                                          {in.dialog, "dialog"sv}}) {
            if (!shown) continue;
            if (!first) out.push_back(',');
            first = false;
            AppendJsonString(out, name);
        }
        out.append("]}"sv);
    } else {
        out.append("null"sv);
    }
    out.append(",\"status\":"sv);
    AppendNumber(out, report.status);
    out.append("}\n"sv);
    return out;
}

std::string FormatWindowsText(const std::vector<WindowInfo>& windows, std::string_view desktop,
                              ToUtf8 to_utf8) {
    std::string out = "Top-level windows with a title on ";
    out.append(desktop);
    out.append(
        ", in the order the lookup sees them (of several that match a pattern, the last one "
        "here is zoomed):\n"sv);
    for (const WindowInfo& w : windows) {
        out.append("  "sv);
        AppendWindow(out, w, to_utf8);
        out.push_back('\n');
    }
    return out;
}

std::string FormatWindowsJson(const std::vector<WindowInfo>& windows, ToUtf8 to_utf8) {
    std::string out = "[";
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendJsonWindow(out, windows[i], to_utf8);
    }
    out.append("]\n"sv);
    return out;
}

}  // namespace quindarvel::check
