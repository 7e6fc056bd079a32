// The end-to-end harness's plumbing: the fixture's line protocol, scratch folders,
// and timed runs of quindarvel.exe.
#include "e2e/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

Paths& Executables() {
    static Paths paths;
    return paths;
}

bool TakeExecutables(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <quindarvel.exe> <fixture.exe> [gtest flags]\n", argv[0]);
        return false;
    }
    return UseExecutables(argv[1], argv[2]);
}

bool UseExecutables(const fs::path& exe, const fs::path& fixture) {
    for (const fs::path& file : {exe, fixture}) {
        if (!fs::is_regular_file(file)) {
            std::fprintf(stderr,
                         "%s is missing: build it first (scripts/test.sh builds every preset; "
                         "alone, e.g. cmake --preset win32 && cmake --build --preset win32), or "
                         "point QUINDARVEL_WIN32_BUILD / QUINDARVEL_WIN64_BUILD at the builds\n",
                         file.string().c_str());
            return false;
        }
    }
    Executables() = {fs::absolute(exe).string(), fs::absolute(fixture).string()};
    return true;
}

std::vector<std::size_t> Snapshot::OwnOrder() const {
    std::vector<std::size_t> order;
    for (const auto& [handle, rect] : top) {
        auto it = std::find(handles.begin(), handles.end(), handle);
        if (it != handles.end()) order.push_back(static_cast<std::size_t>(it - handles.begin()));
    }
    return order;
}

std::optional<Rect> Snapshot::TopRect(std::uint32_t handle) const {
    for (const auto& [h, rect] : top) {
        if (h == handle) return rect;
    }
    return std::nullopt;
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
    }
    return hex;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

FixtureClient::FixtureClient(const std::vector<std::string>& argv,
                             const std::vector<std::string>& windows, int timeout_ms)
    : child_(argv) {
    std::string spec;
    for (const std::string& line : windows) spec += line + "\n";
    child_.Write(spec + "go\n");
    if (child_.ReadLine(timeout_ms) != "ready")
        throw std::runtime_error("the fixture did not start");
}

std::string FixtureClient::Command(const std::string& line, int timeout_ms) {
    child_.Write(line + "\n");
    const auto answer = child_.ReadLine(timeout_ms);
    if (!answer) throw std::runtime_error("the fixture stopped answering to " + line);
    return *answer;
}

std::vector<std::string> FixtureClient::Lines(const std::string& line, int timeout_ms) {
    child_.Write(line + "\n");
    std::vector<std::string> lines;
    for (;;) {
        const auto answer = child_.ReadLine(timeout_ms);
        if (!answer) throw std::runtime_error("the fixture stopped answering to " + line);
        if (*answer == "end") return lines;
        lines.push_back(*answer);
    }
}

namespace {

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

Windows::Windows(const std::vector<Win>& windows)
    : client_({"wine", Executables().fixture}, WindowLines(windows), 120000) {}

Snapshot Windows::Dump() {
    Snapshot snapshot;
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

Snapshot Windows::DumpWhen(const std::function<bool(const Snapshot&)>& settled, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        Snapshot snapshot = Dump();
        if (settled(snapshot) || std::chrono::steady_clock::now() >= deadline) return snapshot;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

std::optional<Box> Windows::AnswerBox(int timeout_ms) {
    std::istringstream in(client_.Command("box " + std::to_string(timeout_ms), timeout_ms + 30000));
    std::string kind, hex;
    int ok = 0, cancel = 0;
    Box box;
    in >> kind >> hex >> std::hex >> box.owner >> std::dec >> ok >> cancel;
    if (kind != "box") return std::nullopt;
    box.text = hex == "-" ? "" : FromHex(hex);
    box.ok_shown = ok != 0;
    box.cancel_shown = cancel != 0;
    return box;
}

void Windows::Hold(const std::string& windows_path) {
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

Folder::Folder() {
    char name[] = "/tmp/quindarvel-e2e-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

Folder::~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void Folder::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
}

CheckOutcome RunCheckProgram(const fs::path& check, const fs::path& exe_dir,
                             const std::vector<std::string>& arguments,
                             const std::vector<std::string>& launcher) {
    const fs::path copy = exe_dir / check.filename();
    fs::copy_file(check, copy, fs::copy_options::overwrite_existing);
    std::vector<std::string> argv = launcher;
    argv.push_back(copy.string());
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Child child(argv, exe_dir.string());
    child.CloseStdin();
    CheckOutcome outcome;
    while (const std::optional<std::string> line = child.ReadLine(30000))
        outcome.out += *line + "\n";
    outcome.status = child.Wait(30000);
    return outcome;
}

std::vector<std::pair<std::uint32_t, Rect>> PredictedRects(const std::string& json) {
    static const std::regex entry(
        R"re("window":\{"handle":(\d+),.*?\]\},"new_rect":\[(-?\d+),(-?\d+),(-?\d+),(-?\d+)\])re");
    std::vector<std::pair<std::uint32_t, Rect>> rects;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        rects.push_back({static_cast<std::uint32_t>(std::stoul(m[1].str())),
                         Rect{std::stol(m[2].str()), std::stol(m[3].str()), std::stol(m[4].str()),
                              std::stol(m[5].str())}});
    }
    return rects;
}

RunOutcome RunQuindarvel(Windows& windows, const fs::path& exe_dir, const fs::path& cwd,
                         const std::string& name, bool box_expected, int timeout_ms) {
    fs::copy_file(Executables().exe, exe_dir / name, fs::copy_options::overwrite_existing);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({"wine", (exe_dir / name).string()}, cwd.string());
    RunOutcome outcome;
    if (box_expected) outcome.box = windows.AnswerBox(timeout_ms);
    outcome.status = WaitFor(pid, timeout_ms, &outcome.peak_rss_kb);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!box_expected) outcome.box = windows.AnswerBox(0);
    return outcome;
}

}  // namespace e2e
