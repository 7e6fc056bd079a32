// The Wine harness's plumbing: the Wine fixture's windows and timed runs of
// quindarvel.exe.
#include "e2e/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

// A function-local static, so every caller shares one Paths that holds empty strings until
// UseExecutables fills it; the Windows constructor and RunQuindarvel read it, so UseExecutables
// must have returned true before either runs.
Paths& Executables() {
    static Paths paths;
    return paths;
}

bool TakeExecutables(int argc, char** argv) {
    // TakePrograms prints the usage line and gives nullopt when the count is off; the && then
    // stops before UseExecutables runs.
    const std::optional<Programs> programs =
        TakePrograms(argc, argv, {"quindarvel.exe", "quindarvel-check.exe", "fixture.exe"});
    return programs && UseExecutables(programs->quindarvel, programs->check, programs->fixture);
}

bool UseExecutables(const fs::path& exe, const fs::path& check, const fs::path& fixture) {
    // The files are checked in the order exe, check, fixture, and the first missing one ends the
    // call before Executables() is touched.
    for (const fs::path& file : {exe, check, fixture}) {
        if (!fs::is_regular_file(file)) {
            std::fprintf(stderr,
                         "%s is missing: build it first (scripts/test.sh builds every preset; "
                         "alone, e.g. cmake --preset win32 && cmake --build --preset win32), or "
                         "point QUINDARVEL_WIN32_BUILD / QUINDARVEL_WIN64_BUILD at the builds\n",
                         file.string().c_str());
            return false;
        }
    }
    // Stored as absolute paths because later runs are spawned with another working folder (a
    // scratch folder as cwd), where relative paths would no longer resolve.
    Executables() = {fs::absolute(exe).string(), fs::absolute(check).string(),
                     fs::absolute(fixture).string()};
    return true;
}

// Walks top in enumeration order and keeps the creation index of each handle found in handles,
// skipping windows that aren't the fixture's; e.g. handles {A, B} and top {X, B, A} give {1, 0}.
std::vector<std::size_t> Snapshot::OwnOrder() const {
    std::vector<std::size_t> order;
    for (const auto& [handle, rect] : top) {
        auto it = std::find(handles.begin(), handles.end(), handle);
        if (it != handles.end()) order.push_back(static_cast<std::size_t>(it - handles.begin()));
    }
    return order;
}

// A linear search that returns the first entry with this handle.
std::optional<Rect> Snapshot::TopRect(std::uint32_t handle) const {
    for (const auto& [h, rect] : top) {
        if (h == handle) return rect;
    }
    return std::nullopt;
}

namespace {

// Each window becomes "window left top width height visible style hex-title", e.g. At(100, 100,
// 200, 100) gives "window 100 100 200 100 1 popup ..."; the title is hexed so spaces and any byte
// survive a space-separated line.
std::vector<std::string> WindowLines(const std::vector<Win>& windows) {
    std::vector<std::string> lines;
    for (const Win& w : windows) {
        lines.push_back("window " + std::to_string(w.rect.left) + " " + std::to_string(w.rect.top) +
                        " " + std::to_string(w.rect.right - w.rect.left) + " " +
                        std::to_string(w.rect.bottom - w.rect.top) + " " +
                        (w.visible ? "1 " : "0 ") + w.style + " " + Hex(w.title));
    }
    return lines;
}

}  // namespace

// The fixture runs under Wine and has 120 s to create every window and answer "ready"; otherwise
// FixtureClient throws.
Windows::Windows(const std::vector<Win>& windows)
    : client_({"wine", Executables().fixture}, WindowLines(windows), 120000) {}

Snapshot Windows::Dump() {
    Snapshot snapshot;
    // Each line starts with its kind; lines of any other kind are ignored.
    for (const std::string& line : client_.Lines("dump", 60000)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        unsigned index = 0;
        std::uint32_t handle = 0;
        Rect r{};
        int visible = 0;
        if (kind == "win") {
            in >> index >> std::hex >> handle >> std::dec >> r.left >> r.top >> r.right >>
                r.bottom >> visible;
            snapshot.handles.push_back(handle);
            snapshot.rects.push_back(r);
            snapshot.visible.push_back(visible != 0);
        } else if (kind == "top") {
            in >> std::hex >> handle >> std::dec >> r.left >> r.top >> r.right >> r.bottom;
            snapshot.top.emplace_back(handle, r);
        } else if (kind == "foreground") {
            in >> std::hex >> snapshot.foreground;
        }
    }
    return snapshot;
}

// The deadline is checked after each dump, so there is always at least one dump, and a timeout_ms
// of 0 gives exactly one.
Snapshot Windows::DumpWhen(const std::function<bool(const Snapshot&)>& settled, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        Snapshot snapshot = Dump();
        if (settled(snapshot) || std::chrono::steady_clock::now() >= deadline) return snapshot;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

std::optional<Box> Windows::AnswerBox(int timeout_ms) {
    // The read allows 30 s beyond timeout_ms so the fixture's own wait for the box can run out and
    // still be answered.
    std::istringstream in(client_.Command("box " + std::to_string(timeout_ms), timeout_ms + 30000));
    std::string kind, hex;
    int ok = 0, cancel = 0;
    Box box;
    in >> kind >> hex >> std::hex >> box.owner >> std::dec >> ok >> cancel;
    if (kind != "box") return std::nullopt;
    // "-" stands for empty text, since an empty hex field would vanish between the spaces and
    // shift every later field.
    box.text = hex == "-" ? "" : FromHex(hex);
    box.ok_shown = ok != 0;
    box.cancel_shown = cancel != 0;
    return box;
}

void Windows::Hold(const std::string& windows_path) {
    // The Windows path is hexed so its spaces and backslashes pass as one field; any answer but
    // "held" is thrown with that answer.
    const std::string answer = client_.Command("hold " + Hex(windows_path), 30000);
    if (answer != "held")
        throw std::runtime_error("the fixture could not hold the file: " + answer);
}

void Windows::StartChurn(const std::string& prefix, int alive) {
    const std::string answer =
        client_.Command("churn " + std::to_string(alive) + " " + Hex(prefix), 30000);
    if (answer != "churning") throw std::runtime_error("the fixture did not churn: " + answer);
}

long Windows::StopChurn() {
    std::istringstream in(client_.Command("stop", 30000));
    std::string kind;
    long created = 0;
    in >> kind >> created;
    if (kind != "stopped") throw std::runtime_error("the churn did not stop");
    return created;
}

// The rectangle is sent as left top width height, like the window lines, and the answer is
// "stalled <hex handle>".
std::uint32_t Windows::Stall(int busy_ms, const Rect& rect, const std::string& title, int pump_ms) {
    std::istringstream in(
        client_.Command("stall " + std::to_string(busy_ms) + " " + std::to_string(pump_ms) + " " +
                            std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
                            std::to_string(rect.right - rect.left) + " " +
                            std::to_string(rect.bottom - rect.top) + " " + Hex(title),
                        30000));
    std::string kind;
    std::uint32_t handle = 0;
    in >> kind >> std::hex >> handle;
    if (kind != "stalled") throw std::runtime_error("the fixture made no stalled window");
    return handle;
}

RunOutcome RunQuindarvel(Windows& windows, const fs::path& exe_dir, const fs::path& cwd,
                         const std::string& name, bool box_expected, int timeout_ms) {
    // The copy overwrites any earlier one, so one exe_dir serves several runs under the same name.
    fs::copy_file(Executables().exe, exe_dir / name, fs::copy_options::overwrite_existing);
    // The clock starts before Spawn, so seconds includes Wine's own start.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({"wine", (exe_dir / name).string()}, cwd.string());
    RunOutcome outcome;
    // An expected box is answered before WaitFor, while the run is still going.
    if (box_expected) outcome.box = windows.AnswerBox(timeout_ms);
    outcome.status = WaitFor(pid, timeout_ms, &outcome.peak_rss_kb);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // This late look comes after seconds is taken, so it is not counted in the run's time.
    if (!box_expected) outcome.box = windows.AnswerBox(0);
    return outcome;
}

}  // namespace e2e
