// What every end-to-end suite shares, the Wine, X11 and Wayland ones alike: rectangles,
// the fixture programs' line protocol, scratch folders, and runs of the check program
// with its report read back. Nothing here knows Wine.
#pragma once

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

// The programs a Linux suite runs, given on its command line always in this order:
// quindarvel, the check program, the suite's fixture; each empty where the suite takes
// none.
struct Programs {
    std::string quindarvel;
    std::string check;
    std::string fixture;
};

// Takes as many programs as `names` (the usage's words for them) from what is left of
// the command line once the test framework has taken its flags, in the order above, as
// absolute paths; nullopt, after a usage line, when the count is off.
std::optional<Programs> TakePrograms(int argc, char** argv, const std::vector<std::string>& names);

struct Rect {
    long left, top, right, bottom;
    friend bool operator==(const Rect&, const Rect&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rect& r) {
        return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    }
};

std::string Hex(const std::string& bytes);
std::string FromHex(const std::string& hex);

// The outer rectangle the rules give r for this percentage. It comes from the program's
// own ComputePlacement, which is sound here: that arithmetic has its own tests against
// the hardware's extended precision, and what the end-to-end tests check is a host,
// whose rectangle before the run is the fixture's reading of the desktop, never
// quindarvel's.
Rect Zoomed(const Rect& r, std::int32_t percentage);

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

struct CopyRun {
    int status = 0;   // -1 when it had to be killed
    std::string err;  // standard error, whole
};

// Runs a copy of the program at exe from a fresh folder holding `config` as
// quindarvel.cfg (none when nullopt), the environment variables in `env` set for it
// (or unset, where the value is nullopt), with `arguments` after its name; `meanwhile`
// runs between its start and the wait for it (an error box to answer).
CopyRun RunCopy(const fs::path& exe, const std::optional<std::string>& config,
                const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {},
                const std::function<void()>& meanwhile = {},
                const std::vector<std::string>& arguments = {});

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

}  // namespace e2e
