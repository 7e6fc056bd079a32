// The walk's steps, each marked in the position before it is taken, so that a failure
// is placed by the step it came from.
#include "run/entry_walk.h"

#include <utility>

namespace quindarvel {

bool WalkEntries(const std::string& path, RunPosition* at,
                 const std::function<void(ZoomEntry entry)>& each) {
    ConfigReader reader;
    if (!reader.Open(path.c_str())) return false;
    at->config = path;
    // Only where the reader stands is noted on the way out: the rest of the position
    // is kept as the walk goes.
    try {
        for (;;) {
            at->step = RunStep::kReading;
            if (reader.AtEnd()) break;
            at->Entry(reader.NextEntryLines(), reader);
            // Past the conversion, only the lines' numbers place a failure.
            each(ConfigReader::ParseEntry(std::move(at->lines)));
        }
        at->step = RunStep::kClosing;
        reader.Close();
    } catch (...) {
        at->next_line = reader.NextLineNumber();
        throw;
    }
    return true;
}

}  // namespace quindarvel
