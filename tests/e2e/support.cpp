// The shared end-to-end support: the programs a suite is given, hex for the fixtures'
// protocol, the rules' rectangles, the fixture client, scratch folders, and the check
// program's runs.
#include "e2e/support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "zoom/growth.h"

namespace e2e {

std::optional<Programs> TakePrograms(int argc, char** argv, const std::vector<std::string>& names) {
    // argc must be exactly one more than names, which counts only once the test framework has
    // removed its flags, and more than three names are refused since there are three slots.
    if (static_cast<std::size_t>(argc) != names.size() + 1 || names.size() > 3) {
        std::string usage = std::string("usage: ") + argv[0];
        for (const std::string& name : names) usage += " <" + name + ">";
        std::fprintf(stderr, "%s [gtest flags]\n", usage.c_str());
        return std::nullopt;
    }
    Programs programs;
    std::string* const slots[] = {&programs.quindarvel, &programs.check, &programs.fixture};
    // Slots fill in the fixed order, so with two names the fixture stays empty; e.g. names {"a",
    // "b"} and argc 3 set quindarvel and check.
    for (std::size_t i = 0; i < names.size(); ++i) *slots[i] = fs::absolute(argv[i + 1]).string();
    return programs;
}

// Two lowercase digits per byte, high nibble first: byte 0x1A gives "1a", and an empty string
// gives an empty one.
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
    // Reads whole pairs only, so a trailing odd digit is dropped; a pair beginning with a non-hex
    // character makes std::stoi throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

Rect Zoomed(const Rect& r, std::int32_t percentage) {
    const auto p = quindarvel::ComputePlacement(
        {static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
         static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)},
        percentage);
    // x + cx and y + cy are summed as long, after the cast, so they do not overflow in 32 bits.
    return {p->x, p->y, static_cast<long>(p->x) + p->cx, static_cast<long>(p->y) + p->cy};
}

FixtureClient::FixtureClient(const std::vector<std::string>& argv,
                             const std::vector<std::string>& windows, int timeout_ms)
    : child_(argv) {
    std::string spec;
    for (const std::string& line : windows) spec += line + "\n";
    // Every window line and "go" go out in one write; the fixture must then answer exactly
    // "ready", or the constructor throws and the client is never made.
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

// Each line gets the full timeout_ms, so a long dump can take more than timeout_ms in all.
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

Folder::Folder() {
    // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array.
    char name[] = "/tmp/quindarvel-e2e-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

Folder::~Folder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

void Folder::Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps CR LF and other bytes as given; a file that cannot be opened is left
    // unwritten, with no error.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
}

CopyRun RunCopy(const fs::path& exe, const std::optional<std::string>& config,
                const std::vector<std::pair<std::string, std::optional<std::string>>>& env,
                const std::function<void()>& meanwhile, const std::vector<std::string>& arguments) {
    Folder dir;
    if (config) dir.Write("quindarvel.cfg", *config);
    const fs::path copy = dir.path() / exe.filename();
    // No overwrite option is needed: the folder is fresh.
    fs::copy_file(exe, copy);
    const std::string err_path = (dir.path() / "stderr").string();
    // The child takes this process's environment as it stands when it starts.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& [name, value] : env) {
        const char* now = std::getenv(name.c_str());
        saved.emplace_back(name, now != nullptr ? std::optional<std::string>(now) : std::nullopt);
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::vector<std::string> argv = {copy.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = Spawn(argv, dir.path().string(), err_path);
    // The old values are put back right after the start, so the caller's environment is as before
    // while meanwhile runs and later runs begin.
    for (const auto& [name, value] : saved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    if (meanwhile) meanwhile();
    CopyRun run;
    // Standard error went to a file in the folder, read whole once the wait is over and before the
    // folder is removed.
    run.status = WaitFor(pid, 30000);
    std::ifstream in(err_path, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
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
    // Closing stdin gives the program end of input at once, so it cannot wait on this process.
    child.CloseStdin();
    CheckOutcome outcome;
    // Collects stdout line by line until ReadLine gives nothing, then waits for the exit; lines
    // are joined back with newlines.
    while (const std::optional<std::string> line = child.ReadLine(30000))
        outcome.out += *line + "\n";
    outcome.status = child.Wait(30000);
    return outcome;
}

std::vector<std::pair<std::uint32_t, Rect>> PredictedRects(const std::string& json) {
    // Compiled once. The lazy .*? stops at the first "]}," after the handle; e.g.
    // "window":{"handle":42,...]},"new_rect":[10,20,110,70] gives 42 with (10,20)-(110,70).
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

}  // namespace e2e
