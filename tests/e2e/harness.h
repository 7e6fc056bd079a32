// The end-to-end harness: the fixture program's windows, a scratch folder per case,
// and runs of the real quindarvel.exe under Wine with their exit status, the error
// box they show (read back and dismissed), their time and their peak memory.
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

#include "e2e/process.h"

namespace e2e {

namespace fs = std::filesystem;

// The executables under test, set by main from the command line.
struct Paths {
    std::string exe;
    std::string fixture;
};
Paths& Executables();

// Takes <quindarvel.exe> <fixture.exe> from what is left of the command line once the
// test framework has taken its flags; false, after a usage line, when they aren't there.
bool TakeExecutables(int argc, char** argv);

// Uses these executables; false, after saying which is missing and how to build it.
bool UseExecutables(const fs::path& exe, const fs::path& fixture);

struct Rect {
    long left, top, right, bottom;
    friend bool operator==(const Rect&, const Rect&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rect& r) {
        return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    }
};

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

std::string Hex(const std::string& bytes);
std::string FromHex(const std::string& hex);

// A fixture program (the Wine one or the X11 one) spoken to line by line: it takes
// "window ..." lines and "go", answers "ready" once the windows stand, then answers
// each command with one line, or a dump with lines up to "end".
class FixtureClient {
public:
    FixtureClient(const std::vector<std::string>& argv, const std::vector<std::string>& windows,
                  int timeout_ms);
    // The one-line answer to a command.
    std::string Command(const std::string& line, int timeout_ms);
    // The lines answering a command, up to and without "end".
    std::vector<std::string> Lines(const std::string& line, int timeout_ms);

private:
    Child child_;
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

// A fresh folder, removed afterwards.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return path_; }
    void Write(const std::string& name, const std::string& bytes) const;

private:
    fs::path path_;
};

struct RunOutcome {
    int status = 0;
    std::optional<Box> box;
    double seconds = 0;
    long peak_rss_kb = 0;
};

struct CheckOutcome {
    int status = 0;
    std::string out;  // standard output, whole
};

// Runs the check program copied into exe_dir (check: its path on this machine), with
// the launcher before it when it isn't native ("wine"), from exe_dir.
CheckOutcome RunCheckProgram(const fs::path& check, const fs::path& exe_dir,
                             const std::vector<std::string>& arguments,
                             const std::vector<std::string>& launcher);

// The rectangles a check's JSON report says each entry gives, in entry order, with the
// window each is for; entries without a window are left out.
std::vector<std::pair<std::uint32_t, Rect>> PredictedRects(const std::string& json);

// Runs the executable copied into exe_dir as `name`, from the folder cwd. A box it
// shows is read and dismissed; when no box is expected, the fixture still looks for
// one after the run, so that a box shown by mistake is seen.
RunOutcome RunQuindarvel(Windows& windows, const fs::path& exe_dir, const fs::path& cwd,
                         const std::string& name, bool box_expected, int timeout_ms = 20000);

}  // namespace e2e
