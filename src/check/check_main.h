// What the check program's two entry points share: its command line, and the text
// that it writes for it. The entry points themselves only convert and write text.
#pragma once

#include <string>
#include <vector>

#include "check/check_format.h"

namespace quindarvel::check {

// The output for this command line (the arguments after the program's name) and the
// exit status: the run's status for a check, 0 for a list of windows, 2 with a usage
// text for a command line it doesn't understand, and 2 with the usual report for a
// configuration named on it that can't be opened (the one beside the program that is
// missing is a run's status, 0). to_utf8 converts the host's text; titles says what
// the host's titles are, for the hints.
struct Output {
    std::string text;  // UTF-8
    int status = 0;
    bool to_stderr = false;
};
Output RunCheck(const std::vector<std::string>& arguments, ToUtf8 to_utf8, TitleEncoding titles);

}  // namespace quindarvel::check
