// The check's report as text for people, and the forms of the host's text as UTF-8 that
// both ways of writing it take. The text is appended to one string, numbers digit by
// digit, so that a report costs few calls into the C library. The JSON for scripts is
// written apart (check_format_json.cpp), so that only it compiles nlohmann's library.
// Nothing here asks the host anything.
#include "check/check_format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/plain_text.h"
#include "base/utf8.h"

namespace quindarvel::check {
namespace {

using namespace std::string_view_literals;

// The digits are written backwards from the end of a 24-byte buffer, which fits the 20 digits of
// the largest 64-bit magnitude and a sign. For example, -305 writes '5', '0', '3', then '-', and
// appends "-305".
void AppendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    // Through the magnitude as unsigned, so that the lowest value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // A do-while, so that zero still writes one digit, "0".
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    out.append(at, static_cast<std::size_t>(end - at));
}

// Fixed width, highest nibble first, with any bits above 4 * digits dropped. For example, value
// 0x1F with digits 2 takes shifts 4 and 0 and gives "1F".
void AppendHex(std::string& out, std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out.push_back("0123456789ABCDEF"[(value >> shift) & 0xF]);
    }
}

// For people: control bytes made visible, the rest as it is.
void AppendVisible(std::string& out, std::string_view utf8) {
    // Bytes from 0x80 up pass unchanged, so callers hand in text already made valid UTF-8.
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

// The order matters: the text is first converted from the host's encoding, then ill-formed
// sequences are replaced, and only then are controls made visible.
void AppendQuoted(std::string& out, std::string_view host_text, ToUtf8 to_utf8) {
    out.push_back('"');
    AppendVisible(out, ValidUtf8(to_utf8(host_text)));
    out.push_back('"');
}

// Width and height are taken in 64 bits, so the difference of two extreme 32-bit coordinates can't
// overflow. For example, (10,20)-(110,70) gives "(10,20)-(110,70), 100 x 50".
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
    // `first` tracks whether the bracket is open yet. Only the five states listed are shown; for
    // example, hidden and tiled give " [hidden, tiled]", and none give no brackets at all.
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

}  // namespace

// Each byte that begins no well-formed sequence becomes U+FFFD and the scan moves on by that one
// byte. For example, "A\xC3" keeps "A" and replaces the cut-short C3. The loop condition keeps
// Utf8SequenceLength's rule that its text is never empty.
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

// Same walk as ValidUtf8, but each ill-formed byte is written as the text \xHH instead; for
// example, a lone 0xC0 becomes "\xC0".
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

// The report is told in a fixed order, and each early return is a case where a run would stop
// before any entry: no path, then a file that can't be opened. After that come the entries in file
// order, then either status 0 or the failure.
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
        // An entry with no match has no window and no rectangle. An entry whose growth failed has
        // a window but no new rectangle, since the check records it before raising.
        if (!e.window) {
            out.append("  no window: nothing happens\n"sv);
        } else {
            out.append("  "sv);
            AppendNumber(out, static_cast<std::int64_t>(e.matches));
            // For example, 3 matches give "3 windows match; the last: ".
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
    // "no entry" is said only when the file was read to its end with nothing in it; a failure on
    // the first entry also leaves the list empty.
    if (report.entries.empty() && !report.error) out.append("\nThe file holds no entry.\n"sv);
    if (!report.error) {
        out.append("\nThe run would end with status 0.\n"sv);
        return out;
    }
    const ErrorReport& error = *report.error;
    out.push_back('\n');
    // A failure that no line holds is shown without a line prefix.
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

// The places are named in a fixed order: box, standard error, notification, dialog. For example,
// box and standard error give "in the "Application Error" box and on standard error"; with none
// set, the text is empty.
std::string ReportPlacesText(const ReportPlaces& in) {
    std::vector<std::string_view> places;
    if (in.box) places.push_back("in the \"Application Error\" box"sv);
    if (in.standard_error) places.push_back("on standard error"sv);
    if (in.notification) places.push_back("as a desktop notification"sv);
    if (in.dialog) places.push_back("in an \"Application Error\" dialog on the X display"sv);
    return SpokenList(places);
}

// The desktop's name is appended as given, without going through to_utf8 or being made visible.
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

}  // namespace quindarvel::check
