// The check: what a run would do with a configuration, found by the run's own code
// (the reader, its line rules, the lookup and the growth) through the same seam, with
// nothing placed. It turns what it learns into a plain report, which check_format
// writes for people or for scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "host/window_system.h"

namespace quindarvel::check {

// A top-level window as the check shows it.
struct WindowInfo {
    WindowHandle handle = 0;
    std::string title;  // as the host gave it (bytes of its code page)
    bool hidden = false;
    bool minimized = false;
    bool maximized = false;
    bool full_screen = false;
    bool tiled = false;  // laid out by the desktop, which alone places it
    // The host may grant another size than asked, and then centres the window on it.
    bool size_may_be_bounded = false;
    WindowRect rect;
    // A placement takes it out of maximized or full screen (WindowStates).
    bool placed_out_of_state = false;
};

struct EntryReport {
    std::uint64_t line = 0;  // the pattern's line
    std::string pattern;
    std::int32_t percentage = 0;
    std::size_t matches = 0;
    std::optional<WindowInfo> window;    // the last match, which the run zooms
    std::optional<WindowRect> new_rect;  // the rectangle the run leaves it at
    std::string hint;                    // empty when there is nothing to say
};

struct ErrorReport {
    std::optional<std::uint64_t> line;  // where the failure lies, when a line does
    std::string kind;                   // as the box names it, e.g. "EConvertError"
    std::string message;                // as the box shows it, full stop included
    std::string hint;
    ReportPlaces reported_in;  // where the run would show it, as things stand now
};

struct Report {
    std::string config;  // the configuration's path; empty when none can be made
    bool opened = false;
    std::vector<EntryReport> entries;
    std::optional<ErrorReport> error;
    int status = 0;  // the exit status the run would have
};

// What the check knows of the host's window titles, for its hints: in the host's code
// page (Windows), or UTF-8 (the Linux desktops, but for a few old X programs), where a
// pattern in any other encoding can't match a title's non-ASCII letters. The entry
// point says which.
enum class TitleEncoding { kCodePage, kUtf8 };

// What a run would do with the configuration at path: its entries in file order, each
// on the windows as the entries before it would leave them, up to the first failure.
Report CheckConfiguration(const std::string& path, TitleEncoding titles = TitleEncoding::kCodePage);

// The configuration a run of an executable in the same folder reads; empty when its
// path can't be made (the run then reads none).
std::string DefaultConfigPath();

// Every top-level window with a title, in the order the lookup sees them, so that the
// last match of any pattern is the last of its matches here.
std::vector<WindowInfo> ListWindows();

}  // namespace quindarvel::check
