// quindarvel's command line: no arguments, or exactly one of --help, -h and --version.
// More than one is refused rather than guessed at, so that a script that passes a file
// name or an option of quindarvel-check learns at once that it was ignored.
#include "run/command_line.h"

#include "version.h"

namespace quindarvel {
namespace {

constexpr const char* kUsage =
    "usage: quindarvel [--help | --version]\n"
    "Zooms each window that quindarvel.cfg beside this program names by the percentage\n"
    "given for it, then ends: status 0, or 1 after reporting an error. quindarvel-check\n"
    "shows what a run would do, changing nothing.\n";

}  // namespace

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {true, "", false, 0};
    if (arguments.size() == 1) {
        const std::string& argument = arguments.front();
        if (argument == "--help" || argument == "-h") return {false, kUsage, false, 0};
        if (argument == "--version") {
            return {false, "quindarvel " QV_VERSION_STRING "\n", false, 0};
        }
    }
    return {false, kUsage, true, 2};
}

}  // namespace quindarvel
