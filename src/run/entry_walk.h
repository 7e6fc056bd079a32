// The one walk through a configuration's entries, which the run and the check both take:
// the reader, where it stands and the line a failure lies at are kept here once, so the
// check's report of a failure is the run's. What is done with each entry is the
// caller's: the run finds and zooms, the check predicts and records.
#pragma once

#include <functional>
#include <string>

#include "config/config_reader.h"
#include "run/failure_place.h"

namespace quindarvel {

// Opens the configuration at path and hands each entry, in file order, to `each`, then
// closes the file. False, having walked nothing, when the file can't be opened; then
// at->config stays empty, and else holds the path. Whatever is raised on the way
// (reading, converting, or by `each`) leaves the walk with *at saying where it was.
bool WalkEntries(const std::string& path, RunPosition* at,
                 const std::function<void(ZoomEntry entry)>& each);

}  // namespace quindarvel
