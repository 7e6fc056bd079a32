// The check program's entry point on a POSIX desktop: titles are bytes meant to be
// UTF-8; whatever isn't is shown byte by byte as \xE9, and the hints know that the
// desktop's titles are UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "check/check_main.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const quindarvel::check::Output output = quindarvel::check::RunCheck(
        arguments, quindarvel::check::EscapedUtf8, quindarvel::check::TitleEncoding::kUtf8);
    std::FILE* stream = output.to_stderr ? stderr : stdout;
    std::fwrite(output.text.data(), 1, output.text.size(), stream);
    return std::fflush(stream) == 0 ? output.status : 1;
}
