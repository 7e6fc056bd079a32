// The check program's command line: [--json] [--windows] [configuration file], or
// --help or --version, which answer as soon as they are met.
#include "check/check_main.h"

#include "base/failure.h"
#include "host/window_system.h"
#include "run/failure_report.h"
#include "version.h"

namespace quindarvel::check {
namespace {

constexpr const char* kUsage =
    "usage: quindarvel-check [--json] [configuration file]\n"
    "       quindarvel-check [--json] --windows\n"
    "       quindarvel-check --version\n"
    "Shows what quindarvel would do with its configuration (by default quindarvel.cfg\n"
    "beside this program) on the windows open now, changing nothing; --windows lists\n"
    "the top-level windows with a title instead.\n";

}  // namespace

Output RunCheck(const std::vector<std::string>& arguments, ToUtf8 to_utf8, TitleEncoding titles) {
    bool json = false, windows = false;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (argument == "--json") {
            json = true;
        } else if (argument == "--windows") {
            windows = true;
        } else if (argument == "--help" || argument == "-h" || argument == "/?") {
            return {kUsage, 0, false};
        } else if (argument == "--version") {
            return {"quindarvel-check " QV_VERSION_STRING "\n", 0, false};
        } else if (argument.size() > 1 && argument.front() == '-') {
            return {"quindarvel-check: unknown option " + argument + "\n" + kUsage, 2, true};
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() > 1 || (windows && !files.empty())) return {kUsage, 2, true};
    // Whatever is thrown (a desktop out of reach or not answering, memory running out)
    // becomes a message and status 1, in every mode.
    try {
        if (windows) {
            const std::vector<WindowInfo> list = ListWindows();
            return {json ? FormatWindowsJson(list, to_utf8)
                         : FormatWindowsText(list, WindowSystem::GetDesktopName(), to_utf8),
                    0, false};
        }
        const Report report =
            CheckConfiguration(files.empty() ? DefaultConfigPath() : files.front(), titles);
        // A file asked for by name that isn't there is a mistake on the command line, not
        // something a run would meet: the report says what a run would do, the status
        // that the check could not do what it was asked.
        const bool named_unopened = !files.empty() && !report.opened;
        return {json ? FormatJson(report, to_utf8) : FormatText(report, to_utf8),
                named_unopened ? 2 : report.status, false};
    } catch (...) {
        const Failure failure = CurrentFailure();
        return {"quindarvel-check: " + ReportMessage(failure.message) + "\n", 1, true};
    }
}

}  // namespace quindarvel::check
