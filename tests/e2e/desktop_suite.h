// What the Linux desktops' end-to-end suites share, the X11 one and the Wayland one: the
// programs they run, their fixtures' dump read into a snapshot, a run of the build and
// its outcome, the expectation that stacking and focus stay, the check run before the
// run it predicts, and the test bodies both suites hold to.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/support.h"

namespace e2e {

// The programs this suite runs, taken by RunDesktopSuite.
const Programs& Suite();

// Runs the suite's tests: takes the test framework's flags and then
// <quindarvel> <quindarvel-check> <fixture> from the command line (fixture: the usage's
// name for the suite's fixture); 2 after a usage line when they aren't there.
int RunDesktopSuite(int argc, char** argv, const char* fixture);

// What a fixture's dump says: its own windows' ids (the desktop's, or their indices
// where the fixture has none of its own to give) and outer rectangles (zeros for one
// destroyed), in the order they were made; their stacking order, top to bottom, by id;
// and the focused one's id (0 or -1 for none, as the fixture says).
struct Snapshot {
    std::vector<long> ids;
    std::vector<Rect> rects;
    std::vector<long> stack;
    long focus = -1;
};

// Reads a dump's lines ("win <i> <id> <l> <t> <r> <b>", "stack <ids>", "focus <id>").
Snapshot ReadDump(const std::vector<std::string>& lines);

// A desktop fixture program holding a set of windows for as long as it lives.
class DesktopFixture {
public:
    explicit DesktopFixture(const std::vector<std::string>& window_lines);
    virtual ~DesktopFixture() = default;
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    Snapshot Dump();
    std::string Command(const std::string& line, int timeout_ms = 30000);
    // The desktop after a run that leaves the windows at `expected`: at once where the
    // run waits for the desktop itself, else once the desktop shows them or has had
    // its time to.
    virtual Snapshot Await(const std::vector<Rect>& expected);

private:
    FixtureClient client_;
};

// A program of the desktop's own (a real terminal) started for a test from a folder of
// its own, its standard error kept there, and ended when the test is done with it.
class OtherProgram {
public:
    explicit OtherProgram(const std::vector<std::string>& argv);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

private:
    Folder dir_;
    pid_t pid_;
};

// How a run of the build ended, with the error box's answer when the fixture read one.
struct Outcome {
    int status = 0;
    std::string err;
    std::optional<std::string> dialog;
};

// Runs a copy of quindarvel from a folder holding `config` (none when nullopt), with the
// environment changed as RunCopy does; `meanwhile` runs while it does.
Outcome RunBuild(const std::optional<std::string>& config,
                 const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {},
                 const std::function<void()>& meanwhile = {});

// A run's standard error reports the percentage "abc" on the configuration's fourth
// line: the report, then where the line lies, with the check's hint.
void ExpectABadPercentageOnLineFour(const std::string& err);

// The stacking order and the focus are as they were.
void ExpectStackAndFocusKept(const Snapshot& before, const Snapshot& after);

// What the check predicted of a configuration, and the desktop before and after the run
// of it.
struct Prediction {
    std::string report;       // the check's standard output
    std::vector<Rect> rects;  // what it says each entry with a window gives, in order
    Snapshot before, after;
};

// Runs the check program on `config` (with `arguments`, the report in JSON by default)
// and then the run, each from a folder of its own. The check leaves every window as it
// was and ends with `status`, and so does the run; then fixture window i stands where
// the check says the entry last[i] (among those with a window) leaves it, or where it
// was when last[i] is nullopt.
Prediction ExpectTheRunAsChecked(DesktopFixture& fixture, const std::string& config, int status,
                                 const std::vector<std::optional<std::size_t>>& last,
                                 const std::vector<std::string>& arguments = {"--json"});

// The check predicts the run of two entries compounding on one window and one on
// another: the fixture holds two windows, titled `one` and `two`; the check lists both.
void ExpectTheCheckPredictsTheRun(DesktopFixture& fixture, const std::string& one,
                                  const std::string& two);

// --help, -h and --version answer on standard output and anything else is a usage error
// (on standard error), none of them reading the configuration beside the program or
// touching the desktop: the fixture's one window, titled `title`, stays as it was,
// stacking and focus too. Where `zoomed` (not under a manager that sizes every window
// itself), a run without arguments then zooms it, so the configuration was one that
// would have.
void ExpectArgumentsLeaveTheDesktop(DesktopFixture& fixture, const std::string& title, bool zoomed);

}  // namespace e2e
