// The run driver: finds "quindarvel.cfg" beside the executable and takes its zoom
// entries one after another in file order, inside the failure report. Everything it
// learns of the host comes through the window system seam.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/failure_place.h"
#include "run/module_path.h"

namespace quindarvel {

using RunResult = int;

inline constexpr std::string_view kConfigName = "quindarvel.cfg";

// The configuration file's path beside the executable; nullopt when the executable's
// path isn't whole or the result would be cut for the open.
std::optional<std::string> ConfigPath(const ExecutablePath& executable);

// The zoom run itself; a Failure raised on the way leaves it uncaught, with *at saying
// where in the configuration it was raised.
void ZoomRun(const ExecutablePath& executable, RunPosition* at);

// The process's whole life: the executable's path, fetched once, then the zoom run
// inside the failure report. 0 after a normal run, 1 after a failure was reported.
RunResult Run();

}  // namespace quindarvel
