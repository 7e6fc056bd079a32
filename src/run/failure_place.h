// Where in the configuration a run's failure lies, and what may mend it: the run keeps
// its position as it goes, and the failure report and the check both turn a failure
// and that position into a line number and a hint. Pure, apart from the position the
// run fills in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "config/config_reader.h"
#include "host/window_system.h"

namespace quindarvel {

// Which part of the run a failure came from: reading the file's next entry, running
// an entry, closing the file, or making the placements the host held.
enum class RunStep { kReading, kEntry, kClosing, kPlacing };

// Where the run stands. A failure while reading lies at the line the next read begins
// in; one while running an entry, at the entry's percentage line.
struct RunPosition {
    std::string config;  // the file the run reads, once it is open
    RunStep step = RunStep::kReading;
    EntryLines lines;                 // the entry being run, or the last one
    bool entries_before = false;      // an entry was read before this one
    bool no_percentage_line = false;  // the file ended after the pattern's line
    std::uint64_t next_line = 1;      // where the next read begins

    // Takes the entry's lines that the reader has just read, before they are run.
    void Entry(EntryLines read, const ConfigReader& reader);
};

// Where the lines of an entry whose percentage failed stand in the file.
struct ConvertContext {
    bool entries_before = false;
    bool no_percentage_line = false;
    LineEnds line_ends = LineEnds::kCr;
};

// The hint for the lines of an entry whose percentage failed, and for a failure of
// another kind; empty when there is nothing to say.
std::string ConvertHint(const EntryLines& lines, const ConvertContext& context);
std::string KindHint(FailureKind kind);

struct FailurePlace {
    std::optional<std::uint64_t> line;  // where the failure lies, when a line does
    std::string hint;
};

// The line and hint for a failure raised at the position.
FailurePlace PlaceFailure(const Failure& failure, const RunPosition& at, LineEnds line_ends);

// "<config>:<line>: <hint>", the place as a compiler names one, without the hint where
// there is none; empty for a failure that lies in no line of the file (the desktop out
// of reach, the file failing as it is closed), whose message says all there is.
std::string PlaceText(std::string_view config, const FailurePlace& place);

}  // namespace quindarvel
