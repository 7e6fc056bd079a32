// The one loop of the program. The open is the only step whose failure is tested
// by result; every other failure is a Failure that ends the run where it is raised.
#include "run/run.h"

#include <utility>

#include "base/failure.h"
#include "config/config_reader.h"
#include "host/window_system.h"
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

void ZoomRun(const ExecutablePath& executable) {
    const std::optional<std::string> path = ConfigPath(executable);
    if (!path) return;
    ConfigReader reader;
    if (!reader.Open(path->c_str())) return;
    while (!reader.AtEnd()) {
        ZoomEntry entry = reader.NextEntry();
        const WindowHandle target = FindTargetWindow(std::move(entry.pattern));
        // Any window found is zoomed, whatever the top bit of its handle.
        if (target != 0) ZoomWindow(target, entry.percentage);
    }
    reader.Close();
}

RunResult Run() {
    ExecutablePath executable;
    // Nothing thrown, whatever throws it, ends the process without the report. What
    // could not be held (a line too long for the memory left, or longer than a string
    // can be) is gone by the time a handler runs, so the report has room for its text.
    try {
        executable = ModulePath();
        ZoomRun(executable);
        return 0;
    } catch (...) {
        return FailureReport(CurrentFailure(), executable.path);
    }
}

}  // namespace quindarvel
