// The run itself: the walk through the entries (entry_walk.h), each found and zoomed,
// then the placements a host held made. The open is the only step whose failure is
// tested by result; every other failure is a Failure that ends the run where it is
// raised.
#include "run/run.h"

#include <utility>

#include "base/failure.h"
#include "config/config_reader.h"
#include "host/window_system.h"
#include "run/entry_walk.h"
#include "run/failure_report.h"
#include "zoom/zoom.h"

namespace quindarvel {

std::optional<std::string> ConfigPath(const ExecutablePath& executable) {
    // Without the whole path the file beside the executable can't be named, and any
    // other file is not ours to read.
    if (!executable.whole) return std::nullopt;
    const PathRules& rules = WindowSystem::GetPathRules();
    const std::size_t directory =
        DirectoryLength(executable.path, rules.directory_delimiters,
                        WindowSystem::IsDBCSEnabled() ? WindowSystem::IsDBCSLeadByte : nullptr);
    std::string config = executable.path.substr(0, directory);
    config.append(kConfigName);
    if (config.size() > rules.max_open_path) return std::nullopt;
    return config;
}

void ZoomRun(const ExecutablePath& executable, RunPosition* at) {
    const std::optional<std::string> path = ConfigPath(executable);
    if (!path) return;
    const bool walked = WalkEntries(*path, at, [](ZoomEntry entry) {
        const WindowHandle target = FindTargetWindow(std::move(entry.pattern));
        // Any window found is zoomed, whatever the top bit of its handle.
        if (target != 0) ZoomWindow(target, entry.percentage);
    });
    if (!walked) return;
    at->step = RunStep::kPlacing;
    WindowSystem::FinishPlacements();
}

RunResult Run() {
    ExecutablePath executable;
    RunPosition at;
    // Nothing thrown, whatever throws it, ends the process without the report. What
    // could not be held (a line too long for the memory left, or longer than a string
    // can be) is gone by the time a handler runs, so the report has room for its text.
    try {
        executable = ModulePath();
        ZoomRun(executable, &at);
        return 0;
    } catch (...) {
        return FailureReport(CurrentFailure(), executable.path, at);
    }
}

}  // namespace quindarvel
