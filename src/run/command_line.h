// What quindarvel makes of its command line where it reads one (the POSIX entry
// point; the Windows program ignores its own): a run when there is nothing on it, the
// usage or the version for a request of either, and a usage error for anything else.
// Pure, so that nothing here touches the desktop or the configuration.
#pragma once

#include <string>
#include <vector>

namespace quindarvel {

struct CommandLineAnswer {
    bool run = false;  // true: the zoom run, and the rest below is unused
    std::string text;
    bool to_stderr = false;
    int status = 0;
};

// The answer to the arguments after the program's name.
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments);

}  // namespace quindarvel
