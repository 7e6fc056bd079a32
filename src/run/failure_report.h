// FailureReport: the one place where a Failure that escaped the run reaches the
// user, as a modal error box, after which the process ends with status 1. It stands
// around the run, so it sits beside the run driver and takes the executable's path
// that the run already fetched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "run/failure_place.h"

namespace quindarvel {

inline constexpr std::string_view kReportTitle = "Application Error";
// The text is built in a buffer of 1024 characters.
inline constexpr std::size_t kReportTextLimit = 1023;

// The failure's message as the box's second line shows it: with a full stop after a
// message that has none.
std::string ReportMessage(std::string_view message);

// "Exception <kind> in module <module name> at <offset>.\n<message>", with a full stop
// after a message that has none, cut to kReportTextLimit characters.
std::string ReportText(const Failure& failure, std::string_view module_name, std::uint32_t offset);

// Shows the failure in the error box, naming the executable at module_path, and,
// once the box is dismissed, gives the exit status that follows it: 1. Hosts that show
// more than the box are first told where in the configuration the failure lies.
int FailureReport(const Failure& failure, std::string_view module_path, const RunPosition& at = {});

}  // namespace quindarvel
