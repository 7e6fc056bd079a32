// The entry point of quindarvel on a POSIX desktop: the command line is answered
// first (help, the version, or a usage error, none of which touches the desktop or
// reads the configuration); with none, the run's result is the exit status.
#include <cstdio>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "run/run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const quindarvel::CommandLineAnswer answer = quindarvel::AnswerCommandLine(arguments);
    if (answer.run) return quindarvel::Run();
    std::FILE* stream = answer.to_stderr ? stderr : stdout;
    std::fwrite(answer.text.data(), 1, answer.text.size(), stream);
    return std::fflush(stream) == 0 ? answer.status : 1;
}
