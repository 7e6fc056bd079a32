// Running the rules without placing anything. The entries are read, converted,
// looked up and grown by the run's own functions; only the last step differs: where
// the run asks the host to place a window, the check asks the host what rectangle that
// placement would leave and keeps it, so that a later entry on the same window starts
// from there, as in a run.
#include "check/check.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "check/check_format.h"
#include "config/config_reader.h"
#include "run/failure_report.h"
#include "run/run.h"
#include "zoom/growth.h"
#include "zoom/zoom.h"

namespace quindarvel::check {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

WindowInfo Describe(WindowHandle window, std::string title, const WindowRect& rect) {
    const auto style = static_cast<std::uint32_t>(WindowSystem::GetWindowLongA(window, kGwlStyle));
    return {window,
            std::move(title),
            (style & kWsVisible) == 0,
            (style & kWsMinimize) != 0,
            (style & kWsMaximize) != 0,
            rect};
}

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The titled windows in the host's order, with their titles upper-cased once.
struct Desktop {
    std::vector<TitledWindow> windows;
    std::vector<std::string> upper;
    static Desktop Read() {
        Desktop desktop{TitledWindows(), {}};
        for (const TitledWindow& w : desktop.windows) {
            desktop.upper.push_back(w.title);
            AsciiUpper(desktop.upper.back());
        }
        return desktop;
    }
};

// Which part of the run a failure came from, for the line it is shown at.
enum class Step { kReading, kEntry, kClosing };

std::string KindHint(FailureKind kind) {
    switch (kind) {
        case FailureKind::EInvalidOp:
            return "the percentage is too large for this window: its new size or position "
                   "would not fit in 32 bits";
        case FailureKind::EInOutError:
            return "the file could not be read to its end: check the disk or share it is on";
        case FailureKind::EOutOfMemory:
            return "a line too long to hold in memory: is this the configuration file you meant?";
        default:
            return "";
    }
}

}  // namespace

std::string DefaultConfigPath() {
    const std::optional<std::string> path = ConfigPath(ModulePath());
    return path ? *path : std::string();
}

Report CheckConfiguration(const std::string& path, TitleEncoding titles) {
    Report report;
    report.config = path;
    if (path.empty()) return report;
    ConfigReader reader;
    if (!reader.Open(path.c_str())) return report;
    report.opened = true;
    std::map<WindowHandle, WindowRect> placed;  // what the entries so far left each window
    std::optional<Desktop> desktop;
    Step step = Step::kReading;
    EntryLines lines;
    bool no_percentage_line = false;
    const auto fail = [&](FailureKind kind, std::string message, std::string hint) {
        std::optional<std::uint64_t> line;
        if (step == Step::kReading) line = reader.NextLineNumber();
        if (step == Step::kEntry) line = lines.percentage_line;
        // An entry's I/O failure is the host's windows out of reach, not the file's.
        if (step == Step::kEntry && kind == FailureKind::EInOutError) {
            line.reset();
            hint = "the desktop's windows could not be reached";
        }
        report.error = ErrorReport{line, std::string(FailureKindName(kind)), ReportMessage(message),
                                   std::move(hint)};
    };
    try {
        for (;;) {
            step = Step::kReading;
            if (reader.AtEnd()) break;
            lines = reader.NextEntryLines();
            // An empty percentage read to the end of the file with no line end taken
            // is no line at all: the file ended after the pattern's line.
            no_percentage_line =
                lines.percentage.empty() && reader.NextLineNumber() == lines.percentage_line;
            step = Step::kEntry;
            const ZoomEntry entry = ConfigReader::ParseEntry(lines);
            EntryReport shown{lines.pattern_line, entry.pattern, entry.percentage, 0, {}, {}, {}};
            if (!desktop) desktop = Desktop::Read();
            // As FindTargetWindow matches: the last window whose upper-cased title holds
            // the upper-cased pattern.
            std::string pattern = entry.pattern;
            AsciiUpper(pattern);
            const TitleSearch search(pattern);
            const TitledWindow* last = nullptr;
            for (std::size_t i = 0; i < desktop->windows.size(); ++i) {
                if (!search.In(desktop->upper[i])) continue;
                ++shown.matches;
                last = &desktop->windows[i];
            }
            if (last != nullptr) {
                WindowRect rect;
                WindowSystem::GetWindowRect(last->window, &rect);
                if (const auto it = placed.find(last->window); it != placed.end()) {
                    rect = it->second;
                }
                shown.window = Describe(last->window, last->title, rect);
                const std::optional<Placement> placement = ComputePlacement(rect, entry.percentage);
                if (!placement) {
                    report.entries.push_back(std::move(shown));
                    RaiseFailure(FailureKind::EInvalidOp, std::string(kGrowthOutOfRange));
                }
                // Where the host leaves the window, which may differ from where it is
                // asked to (a size held to the host's limits, a window it doesn't place).
                shown.new_rect = WindowSystem::RectAfterPlacement(
                    last->window, placement->x, placement->y, placement->cx, placement->cy);
                placed[last->window] = *shown.new_rect;
                shown.size_may_be_bounded = WindowSystem::SizeMayBeBounded(last->window);
            }
            shown.hint = EntryHint(shown, titles);
            report.entries.push_back(std::move(shown));
        }
        step = Step::kClosing;
        reader.Close();
    } catch (...) {
        const Failure failure = CurrentFailure();
        fail(failure.kind, failure.message,
             failure.kind == FailureKind::EConvertError
                 ? ConvertHint(lines, {!report.entries.empty(), no_percentage_line,
                                       WindowSystem::GetLineEnds()})
                 : KindHint(failure.kind));
    }
    report.status = report.error ? 1 : 0;
    return report;
}

std::vector<WindowInfo> ListWindows() {
    std::vector<WindowInfo> list;
    for (TitledWindow& w : TitledWindows()) {
        WindowRect rect;
        WindowSystem::GetWindowRect(w.window, &rect);
        list.push_back(Describe(w.window, std::move(w.title), rect));
    }
    return list;
}

std::string EntryHint(const EntryReport& entry, TitleEncoding titles) {
    if (entry.line == 1 && entry.pattern.starts_with(kByteOrderMark)) {
        return "the file begins with a UTF-8 byte-order mark, which became part of this "
               "pattern: save the file as ANSI, or as UTF-8 without BOM";
    }
    if (titles == TitleEncoding::kUtf8 && ValidUtf8(entry.pattern) != entry.pattern) {
        return "this pattern is not UTF-8, and window titles are UTF-8 on Linux (all but "
               "a few old X programs'), so a pattern saved in another encoding doesn't match "
               "their non-ASCII letters: save the file as UTF-8";
    }
    if (!entry.window) return "";
    if (entry.window->hidden) {
        return entry.matches > 1 ? "the last match, the window that is zoomed, is hidden: "
                                   "lengthen the pattern to name the window you mean"
                                 : "only a hidden window matches this pattern";
    }
    if (entry.window->minimized) {
        return "the window is minimized: the zoom is lost when it is restored";
    }
    if (entry.window->maximized) {
        return "the window is maximized: restore it first, or the zoom may not show";
    }
    if (entry.size_may_be_bounded && entry.new_rect) {
        return "its program or the desktop may hold the window to a size of its own (a "
               "minimum or maximum): it is then centred on the size granted";
    }
    return "";
}

std::string ConvertHint(const EntryLines& lines, const ConvertContext& context) {
    const std::string& pattern = lines.pattern;
    const std::string& percentage = lines.percentage;
    // What the conversion looks at: the text up to its first NUL.
    const std::string_view text(percentage.data(), percentage.find('\0') == std::string::npos
                                                       ? percentage.size()
                                                       : percentage.find('\0'));
    if (context.line_ends == LineEnds::kCr && (Has(pattern, "\n") || Has(percentage, "\n"))) {
        return "the file's lines end with a lone LF, which doesn't end a line on Windows: "
               "save the file with Windows (CR LF) line ends";
    }
    if (lines.pattern_line == 1 && pattern.starts_with(kByteOrderMark)) {
        return "the file begins with a UTF-8 byte-order mark, which makes its first line a "
               "data line: save the file as ANSI, or as UTF-8 without BOM";
    }
    // A comment is a pattern only when the file ended while comments were skipped.
    if (!pattern.empty() && pattern.front() == '/') {
        return context.entries_before
                   ? "a comment after the last entry was read as a title, since no "
                     "entry follows it: remove it, or add an entry after it"
                   : "the file holds only comments: add an entry, a title line "
                     "and then a percentage line";
    }
    // An editor's habit: an empty line at the end of the file, which the rules read as
    // an empty title with no percentage after it.
    if (pattern.empty() && context.no_percentage_line) {
        return "line " + std::to_string(lines.pattern_line) +
               " is blank: remove it, or add a percentage after it";
    }
    if (text.empty()) {
        return "a title line with no percentage line after it, or a blank line that shifts "
               "the pairs: each entry is a title line, then a percentage line";
    }
    if (Has(text, "\t")) return "a tab is not a blank: only spaces may stand before the number";
    if (Has(text, "%")) return "a percentage is a whole number, without %";
    if (Has(text, "0x") || Has(text, "0X")) return "hexadecimal is written with $, as in $19";
    if (Has(text, "-$") || Has(text, "+$")) return "a hexadecimal percentage takes no sign";
    if (Has(text, ".") || Has(text, ",")) return "a percentage is a whole number";
    if (Has(text.substr(std::min(text.find_first_not_of(' '), text.size())), " ")) {
        return "nothing may stand between the digits or after them, not even a blank";
    }
    if (text.find_first_not_of(" +-0123456789") == std::string_view::npos &&
        text.find_first_of("0123456789") != std::string_view::npos) {
        return "decimal percentages run from -2147483647 to 2147483647, hexadecimal ones "
               "up to 8 digits";
    }
    if (text.find_first_of("0123456789") == std::string_view::npos) {
        return "this line stands where a percentage belongs: is a line missing above it?";
    }
    return "";
}

}  // namespace quindarvel::check
