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

void ZoomRun(const ExecutablePath& executable, RunPosition* at) {
    std::optional<std::string> path = ConfigPath(executable);
    if (!path) return;
    ConfigReader reader;
    if (!reader.Open(path->c_str())) return;
    at->config = std::move(*path);
    // Only where the reader stands is noted on the way out: the rest of the position
    // is kept as the run goes.
    try {
        for (;;) {
            at->step = RunStep::kReading;
            if (reader.AtEnd()) break;
            at->Entry(reader.NextEntryLines(), reader);
            // Past the conversion, only the lines' numbers place a failure.
            ZoomEntry entry = ConfigReader::ParseEntry(std::move(at->lines));
            const WindowHandle target = FindTargetWindow(std::move(entry.pattern));
            // Any window found is zoomed, whatever the top bit of its handle.
            if (target != 0) ZoomWindow(target, entry.percentage);
        }
        at->step = RunStep::kClosing;
        reader.Close();
        at->step = RunStep::kPlacing;
        WindowSystem::FinishPlacements();
    } catch (...) {
        at->next_line = reader.NextLineNumber();
        throw;
    }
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
