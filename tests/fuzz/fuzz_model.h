// The fuzz target's model of the rules, written apart from the program: from the bytes
// a run will read, the line ends the host uses, the read's and the close's failures and
// the windows, the host calls that the run must make and how it must end. It shares no
// code with the program beyond the seam's types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "memory_host/memory_window_system.h"

namespace fuzz_model {

struct ModelFailure {
    std::string kind;
    std::string message;
};

// What the run must do: the significant host calls in order, and its end.
struct Prediction {
    std::vector<std::string> calls;
    std::optional<ModelFailure> failure;
};

// The run's prediction from the bytes its reads deliver, the error its reads then end
// with (none: the end of data), the close's error (0: none) and the windows.
Prediction Predict(std::string stream, bool lone_lf_ends_line,
                   std::optional<std::uint32_t> error_at_end, std::uint32_t close_error,
                   std::vector<quindarvel::memory_host::Window> windows);

// A handle as the host's calls write it ("0x1f").
std::string Hex(std::uint32_t v);

}  // namespace fuzz_model
