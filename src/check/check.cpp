// Running the rules without placing anything. The entries are read, converted,
// looked up and grown by the run's own functions; only the last step differs: where
// the run asks the host to place a window, the check asks the host what rectangle that
// placement would leave and keeps it, so that a later entry on the same window starts
// from there, as in a run.
#include "check/check.h"

#include <map>
#include <string>

#include "base/failure.h"
#include "check/check_hints.h"
#include "config/config_reader.h"
#include "run/entry_walk.h"
#include "run/failure_place.h"
#include "run/failure_report.h"
#include "run/run.h"
#include "zoom/growth.h"
#include "zoom/zoom.h"

namespace quindarvel::check {
namespace {

WindowInfo Describe(WindowHandle window, std::string title, const WindowRect& rect) {
    const auto style = static_cast<std::uint32_t>(WindowSystem::GetWindowLongA(window, kGwlStyle));
    const WindowStates states = WindowSystem::GetWindowStates(window);
    return {window,
            std::move(title),
            (style & kWsVisible) == 0,
            (style & kWsMinimize) != 0,
            (style & kWsMaximize) != 0,
            states.full_screen,
            states.tiled,
            states.size_may_be_bounded,
            rect,
            states.placed_out_of_state};
}

// The titled windows in the host's order, with their titles upper-cased once.
struct SeenTitles {
    std::vector<TitledWindow> windows;
    std::vector<std::string> upper;
    static SeenTitles Read() {
        SeenTitles seen{TitledWindows(), {}};
        for (const TitledWindow& w : seen.windows) {
            seen.upper.push_back(w.title);
            AsciiUpper(seen.upper.back());
        }
        return seen;
    }
};

}  // namespace

std::string DefaultConfigPath() {
    const std::optional<std::string> path = ConfigPath(ModulePath());
    return path ? *path : std::string();
}

Report CheckConfiguration(const std::string& path, TitleEncoding titles) {
    Report report;
    report.config = path;
    if (path.empty()) return report;
    std::map<WindowHandle, WindowRect> placed;  // what the entries so far left each window
    std::optional<SeenTitles> seen;
    RunPosition at;
    try {
        WalkEntries(path, &at, [&](const ZoomEntry& entry) {
            EntryReport shown{
                at.lines.pattern_line, entry.pattern, entry.percentage, 0, {}, {}, {}};
            if (!seen) seen = SeenTitles::Read();
            // The run's lookup rule itself, over the titles read once for all entries.
            std::string pattern = entry.pattern;
            AsciiUpper(pattern);
            const TitleMatches found = FindLastMatch(seen->upper, pattern);
            shown.matches = found.matches;
            if (found.last) {
                const TitledWindow* last = &seen->windows[*found.last];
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
                shown.new_rect = WindowSystem::RectAfterPlacement(last->window, *placement);
                placed[last->window] = *shown.new_rect;
            }
            shown.hint = EntryHint(shown, titles);
            report.entries.push_back(std::move(shown));
        });
    } catch (...) {
        const Failure failure = CurrentFailure();
        FailurePlace place = PlaceFailure(failure, at, WindowSystem::GetLineEnds());
        report.error = ErrorReport{place.line, std::string(FailureKindName(failure.kind)),
                                   ReportMessage(failure.message), std::move(place.hint),
                                   WindowSystem::GetReportPlaces()};
    }
    report.opened = !at.config.empty();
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

}  // namespace quindarvel::check
