// The check's tests' common ground: the in-memory host set up as a check program beside
// its configuration, and the text converter of a host whose text is UTF-8 already.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "memory_host/memory_window_system.h"

namespace quindarvel::check::testing_check {

inline constexpr const char* kConfig = "C:\\Tools\\quindarvel.cfg";

inline std::string Same(std::string_view text) { return std::string(text); }

inline void SetUpHost(const std::string& config, const std::vector<memory_host::Window>& windows,
                      LineEnds line_ends = LineEnds::kCr) {
    memory_host::Reset();
    memory_host::State& host = memory_host::Host();
    host.module_path = "C:\\Tools\\quindarvel-check.exe";
    host.files[kConfig].bytes = config;
    host.windows = windows;
    host.line_ends = line_ends;
}

}  // namespace quindarvel::check::testing_check
