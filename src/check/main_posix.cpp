// The check program's entry point on a POSIX desktop: titles are bytes that are
// usually UTF-8 already; whatever isn't is shown as U+FFFD.
#include <cstdio>
#include <string>
#include <vector>

#include "check/check_main.h"

namespace {

std::string AsUtf8(std::string_view text) { return quindarvel::check::ValidUtf8(text); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const quindarvel::check::Output output = quindarvel::check::RunCheck(arguments, AsUtf8);
    std::FILE* stream = output.to_stderr ? stderr : stdout;
    std::fwrite(output.text.data(), 1, output.text.size(), stream);
    return std::fflush(stream) == 0 ? output.status : 1;
}
