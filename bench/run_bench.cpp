// What a whole quindarvel run costs under Wine, beside two floors built with the same
// toolchain and flags: an empty GUI program (the start-up floor) and a floor program
// that makes only the host calls a run can't avoid. For M top-level windows and K
// entries, each run is timed from start to exit, several times after a warm-up, with
// the three programs interleaved so that drift hits them alike. Then, for 100 windows
// and 10 entries, the calls each run makes into the system's DLLs, counted exactly
// from Wine's relay trace (every call that returns into the program's own image), and
// those the check program makes on the same configuration.
// Usage: run_bench <win32 build folder: quindarvel.exe, bench/floor_program.exe,
//        bench/empty_program.exe, tests/e2e/fixture.exe> [runs per point, default 15;
//        0 counts the calls alone]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

using namespace e2e;

struct Stats {
    double median, low, high;  // milliseconds
};

Stats Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    // The spread is the middle half of the runs, so that one stall doesn't hide it.
    return {median, ms[n / 4], ms[(3 * n) / 4]};
}

double TimeRun(const fs::path& exe) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({"wine", exe.string()}, exe.parent_path().string());
    const int status = WaitFor(pid, 600000);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", exe.c_str(), status);
        std::exit(1);
    }
    return ms;
}

// The address range of the executable's image, from its PE headers.
std::pair<std::uint64_t, std::uint64_t> ImageRange(const fs::path& exe) {
    std::ifstream in(exe, std::ios::binary);
    std::vector<unsigned char> h(4096);
    in.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(h.size()));
    auto le = [&](std::size_t at, int bytes) {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | h.at(at + static_cast<std::size_t>(i));
        return v;
    };
    const std::size_t optional = le(0x3C, 4) + 24;
    const bool pe32plus = le(optional, 2) == 0x20B;
    const std::uint64_t base = pe32plus ? le(optional + 24, 8) : le(optional + 28, 4);
    return {base, base + le(optional + 56, 4)};
}

// The calls one run makes into the system's DLLs, by DLL, counted from the relay trace.
std::map<std::string, long> CountCalls(const fs::path& exe) {
    const fs::path trace = exe.parent_path() / "relay.txt";
    setenv("WINEDEBUG", "+relay", 1);
    const pid_t pid = Spawn({"wine", exe.string()}, exe.parent_path().string(), trace.string());
    const int status = WaitFor(pid, 600000);
    setenv("WINEDEBUG", "-all", 1);
    if (status != 0) {
        std::fprintf(stderr, "%s ended with status %d under the relay trace\n", exe.c_str(),
                     status);
        std::exit(1);
    }
    const auto [low, high] = ImageRange(exe);
    const std::regex call(R"(:Call ([A-Za-z0-9_]+)\.[A-Za-z0-9_]+\(.* ret=([0-9a-f]+)$)");
    std::map<std::string, long> calls;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find(":Call ") == std::string::npos) continue;
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        const std::uint64_t ret = std::stoull(m[2].str(), nullptr, 16);
        if (ret < low || ret >= high) continue;
        std::string dll = m[1].str();
        for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ++calls[dll];
        ++calls["all"];
    }
    fs::remove(trace);
    return calls;
}

struct Program {
    const char* name;
    Folder dir;
    fs::path exe;
};

// Times each program `runs` times after two warm-up runs, interleaved.
std::map<std::string, Stats> Measure(std::vector<Program*> programs, int runs) {
    std::map<std::string, std::vector<double>> times;
    for (int r = -2; r < runs; ++r) {
        for (Program* p : programs) {
            const double ms = TimeRun(p->exe);
            if (r >= 0) times[p->name].push_back(ms);
        }
    }
    std::map<std::string, Stats> stats;
    for (auto& [name, ms] : times) stats[name] = Summarise(ms);
    return stats;
}

std::string Show(const Stats& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%7.1f [%5.1f-%5.1f]", s.median, s.low, s.high);
    return text;
}

// The calls into the system's DLLs at 100 windows and 10 entries: the run, the floor
// program, and the check program on the same configuration.
void PrintCalls(Program& quindarvel, Program& floor, Program& check) {
    // The calls into the system at 100 windows and 10 entries.
    std::vector<Win> wins;
    for (int i = 0; i < 100; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "qv-calls %04d", i);
        wins.push_back({title, At((i % 20) * 60, (i / 20) * 60, 50, 40)});
    }
    Windows windows(wins);
    std::string config;
    for (int i = 0; i < 10; ++i) {
        char entry[48];
        std::snprintf(entry, sizeof entry, "qv-calls %04d\r\n0\r\n", i);
        config += entry;
    }
    quindarvel.dir.Write("quindarvel.cfg", config);
    floor.dir.Write("quindarvel.cfg", config);
    check.dir.Write("quindarvel.cfg", config);
    const auto q_calls = CountCalls(quindarvel.exe);
    const auto f_calls = CountCalls(floor.exe);
    const auto c_calls = CountCalls(check.exe);
    // The timings that follow start without a configuration file.
    fs::remove(quindarvel.dir.path() / "quindarvel.cfg");
    fs::remove(floor.dir.path() / "quindarvel.cfg");
    std::printf(
        "\ncalls into the system's DLLs from the program's own image, M=100 K=10 "
        "(relay trace):\n");
    std::printf("  %-10s %10s %14s %16s\n", "DLL", "quindarvel", "floor program",
                "quindarvel-check");
    std::map<std::string, bool> dlls;
    for (const auto* calls : {&q_calls, &f_calls, &c_calls}) {
        for (const auto& [dll, n] : *calls) dlls[dll] = true;
    }
    const auto count = [](const std::map<std::string, long>& calls, const std::string& dll) {
        return calls.count(dll) ? calls.at(dll) : 0L;
    };
    for (const auto& [dll, yes] : dlls) {
        std::printf("  %-10s %10ld %14ld %16ld\n", dll.c_str(), count(q_calls, dll),
                    count(f_calls, dll), count(c_calls, dll));
    }
    std::printf("  quindarvel / floor program, all calls: %.3f\n",
                static_cast<double>(q_calls.at("all")) / static_cast<double>(f_calls.at("all")));
    std::printf("  quindarvel-check / quindarvel, all calls: %.3f\n",
                static_cast<double>(c_calls.at("all")) / static_cast<double>(q_calls.at("all")));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <windows build folder> [runs]\n", argv[0]);
        return 2;
    }
    const fs::path build = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    if (!UseExecutables(build / "quindarvel.exe", build / "quindarvel-check.exe",
                        build / "tests" / "e2e" / "fixture.exe"))
        return 2;

    Program quindarvel{"quindarvel", {}, {}}, floor{"floor", {}, {}}, empty{"empty", {}, {}},
        check{"quindarvel-check", {}, {}};
    for (Program* p : {&quindarvel, &floor, &empty, &check}) {
        const fs::path file = p == &quindarvel ? fs::path("quindarvel.exe")
                              : p == &check
                                  ? fs::path("quindarvel-check.exe")
                                  : "bench" / fs::path(std::string(p->name) + "_program.exe");
        p->exe = p->dir.path() / file.filename();
        fs::copy_file(build / file, p->exe);
    }

    PrintCalls(quindarvel, floor, check);
    if (runs == 0) return 0;

    std::printf("\nWhole runs under Wine, milliseconds: median [middle half of %d runs]\n\n", runs);
    {
        // Start-up: no configuration file, so quindarvel ends right after the open.
        const auto s = Measure({&quindarvel, &empty}, runs);
        std::printf("start-up (no quindarvel.cfg): quindarvel %s, empty program %s, ratio %.3f\n\n",
                    Show(s.at("quindarvel")).c_str(), Show(s.at("empty")).c_str(),
                    s.at("quindarvel").median / s.at("empty").median);
    }

    std::printf("%5s %4s  %-22s %-22s %-22s %9s %9s\n", "M", "K", "quindarvel", "floor program",
                "empty program", "q/floor", "q/empty");
    std::map<std::pair<int, int>, Stats> q, f;
    for (int m : {10, 100, 1000}) {
        std::vector<Win> wins;
        for (int i = 0; i < m; ++i) {
            char title[32];
            std::snprintf(title, sizeof title, "qv-bench %04d", i);
            wins.push_back({title, At((i % 40) * 45, (i / 40) * 40, 40, 30)});
        }
        Windows windows(wins);
        for (int k : {1, 10, 100}) {
            // The first windows made lie at the bottom of the stacking order, so each
            // entry's window is near the end of the enumeration.
            std::string config;
            for (int i = 0; i < k; ++i) {
                char entry[48];
                std::snprintf(entry, sizeof entry, "qv-bench %04d\r\n0\r\n", i % std::min(m, 10));
                config += entry;
            }
            quindarvel.dir.Write("quindarvel.cfg", config);
            floor.dir.Write("quindarvel.cfg", config);
            const auto s = Measure({&quindarvel, &floor, &empty}, runs);
            q[{m, k}] = s.at("quindarvel");
            f[{m, k}] = s.at("floor");
            std::printf("%5d %4d  %-22s %-22s %-22s %9.3f %9.3f\n", m, k,
                        Show(s.at("quindarvel")).c_str(), Show(s.at("floor")).c_str(),
                        Show(s.at("empty")).c_str(),
                        s.at("quindarvel").median / s.at("floor").median,
                        s.at("quindarvel").median / s.at("empty").median);
            std::fflush(stdout);
        }
    }

    std::printf("\nmarginal costs from the medians (quindarvel / floor program):\n");
    for (int m : {10, 100, 1000}) {
        std::printf("  per entry at M=%-4d        %8.3f ms / %8.3f ms\n", m,
                    (q[{m, 100}].median - q[{m, 1}].median) / 99,
                    (f[{m, 100}].median - f[{m, 1}].median) / 99);
    }
    std::printf("  per window per entry (K=100) %6.2f us / %6.2f us\n",
                (q[{1000, 100}].median - q[{10, 100}].median) / (990.0 * 100) * 1000,
                (f[{1000, 100}].median - f[{10, 100}].median) / (990.0 * 100) * 1000);
    return 0;
}
