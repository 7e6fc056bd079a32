// The Wine end-to-end harness: the Wine fixture program's windows, and runs of the
// real quindarvel.exe under Wine with their exit status, the error box they show (read
// back and dismissed), their time and their peak memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/support.h"

namespace e2e {

namespace fs = std::filesystem;

// The executables under test, set by main from the command line.
struct Paths {
    std::string exe;
    std::string check;
    std::string fixture;
};
Paths& Executables();

// Takes <quindarvel.exe> <quindarvel-check.exe> <fixture.exe>, in the order every suite
// takes its programs (TakePrograms), from what is left of the command line once the
// test framework has taken its flags; false, after a usage line, when they aren't there.
bool TakeExecutables(int argc, char** argv);

// Uses these executables; false, after saying which is missing and how to build it.
bool UseExecutables(const fs::path& exe, const fs::path& check, const fs::path& fixture);

// A window at (left, top) of the given size.
inline Rect At(long left, long top, long width, long height) {
    return {left, top, left + width, top + height};
}

struct Win {
    std::string title;
    Rect rect;  // as created
    bool visible = true;
    std::string style = "popup";
};

struct Snapshot {
    std::vector<std::uint32_t> handles;  // the fixture's windows, in creation order
    std::vector<Rect> rects;
    std::vector<bool> visible;
    std::vector<std::pair<std::uint32_t, Rect>> top;  // all top-level windows, enumeration order
    std::uint32_t foreground = 0;

    // The indices of the fixture's windows in the enumeration order.
    std::vector<std::size_t> OwnOrder() const;
    // The rectangle of any top-level window, if it is there.
    std::optional<Rect> TopRect(std::uint32_t handle) const;
};

struct Box {
    std::string text;
    std::uint32_t owner = 0;
    bool ok_shown = false;
    bool cancel_shown = false;
};

// The Wine fixture program holding a set of windows for as long as it lives.
class Windows {
public:
    explicit Windows(const std::vector<Win>& windows);
    Snapshot Dump();
    // A dump once settled(dump) holds, or the last one after timeout_ms: a placement
    // posted to a window whose program was slow to answer (as under load) takes effect
    // when the program next pumps its messages, which may be after the run has ended.
    Snapshot DumpWhen(const std::function<bool(const Snapshot&)>& settled, int timeout_ms = 30000);
    // The "Application Error" box, read and dismissed with OK, if one comes in time.
    std::optional<Box> AnswerBox(int timeout_ms);
    // Opens the file for writing, sharing it for reading and writing, until the end.
    void Hold(const std::string& windows_path);
    // Creates and destroys windows titled prefix + a number, keeping `alive` of them,
    // until StopChurn.
    void StartChurn(const std::string& prefix, int alive);
    // Stops the churn; the number of windows it created.
    long StopChurn();
    // A visible window on a thread of its own that stops pumping messages for busy_ms
    // milliseconds, or for good when busy_ms is -1; its handle. With pump_ms, it then
    // pumps for pump_ms and stops again, over and over (a program that answers only
    // now and then); without, it pumps for good once the busy time is over.
    std::uint32_t Stall(int busy_ms, const Rect& rect, const std::string& title, int pump_ms = 0);

private:
    FixtureClient client_;
};

struct RunOutcome {
    int status = 0;
    std::optional<Box> box;
    double seconds = 0;
    long peak_rss_kb = 0;
};

// Runs the executable copied into exe_dir as `name`, from the folder cwd. A box it
// shows is read and dismissed; when no box is expected, the fixture still looks for
// one after the run, so that a box shown by mistake is seen.
RunOutcome RunQuindarvel(Windows& windows, const fs::path& exe_dir, const fs::path& cwd,
                         const std::string& name, bool box_expected, int timeout_ms = 20000);

}  // namespace e2e
