// Stress runs of the real quindarvel.exe under Wine: many windows, windows that come
// and go during the run, many hung programs, huge configuration files, a line too
// long to hold, a file held by another program, a folder in the file's place, and
// long or unusual titles. Each case checks the outcome the rules give and prints its
// time and the run's peak memory.
// Usage: stress_tests <quindarvel.exe> <quindarvel-check.exe> <fixture.exe> [gtest flags]
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

using namespace e2e;

Rect Grown(const Rect& r, long gx, long gy) {
    return {r.left - gx / 2, r.top - gy / 2, r.right + gx - gx / 2, r.bottom + gy - gy / 2};
}

// The Windows name of a path on this machine, as Wine sees it.
std::string WindowsPath(const fs::path& path) {
    std::string text = "Z:" + path.string();
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

// The first window's rectangle once it has grown 40 x 20 from start, or as it is after
// the wait.
Rect Zoomed(Windows& windows, const Rect& start) {
    return windows.DumpWhen([&](const Snapshot& s) { return s.rects[0] == Grown(start, 40, 20); })
        .rects[0];
}

void Report(const char* name, const RunOutcome& run, const std::string& outcome) {
    std::printf("stress %-22s %-58s %7.2f s  peak %6.1f MB\n", name, outcome.c_str(), run.seconds,
                static_cast<double>(run.peak_rss_kb) / 1024.0);
    std::fflush(stdout);
}

// Whether the executable is a 32-bit one (its PE header names an i386 machine).
bool Is32Bit(const std::string& exe) {
    std::ifstream in(exe, std::ios::binary);
    unsigned char header[0x40] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const std::uint32_t pe = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 |
                             static_cast<std::uint32_t>(header[0x3F]) << 24;
    unsigned char machine[6] = {};
    in.seekg(pe);
    in.read(reinterpret_cast<char*>(machine), sizeof machine);
    return machine[4] == 0x4C && machine[5] == 0x01;
}

// A run with nothing to do, for the memory a run costs anyway.
TEST(Stress, Baseline) {
    Folder dir;
    dir.Write("quindarvel.cfg", "");
    Windows windows({{"qv-baseline", At(100, 100, 200, 100)}});
    const RunOutcome run = RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false);
    EXPECT_EQ(run.status, 0);
    Report("baseline", run, "an empty file: status 0");
}

// The same with a bad percentage line, for the memory that showing the box costs.
TEST(Stress, BaselineWithTheBox) {
    Folder dir;
    dir.Write("quindarvel.cfg", "qv-baseline\r\nabc\r\n");
    Windows windows({{"qv-baseline", At(100, 100, 200, 100)}});
    const RunOutcome run = RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.box.has_value());
    Report("baseline with the box", run, "a bad percentage: status 1 after the box");
}

TEST(Stress, TwoThousandWindows) {
    std::vector<Win> wins;
    for (int i = 0; i < 2000; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "qv-many %04d", i);
        wins.push_back({title, At((i % 40) * 45, (i / 40) * 20, 40, 15), i % 2 == 0});
    }
    Folder dir;
    dir.Write("quindarvel.cfg",
              "qv-many 0000\r\n100\r\nqv-many 1999\r\n100\r\nqv-many 1000\r\n100\r\n");
    Windows windows(wins);
    const RunOutcome run = RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false);
    const auto target = [](std::size_t i) { return i == 0 || i == 1000 || i == 1999; };
    const Snapshot after = windows.DumpWhen([&](const Snapshot& s) {
        for (std::size_t i = 0; i < wins.size(); ++i) {
            if ((s.rects[i] != wins[i].rect) != target(i)) return false;
        }
        return true;
    });
    EXPECT_EQ(run.status, 0);
    int changed = 0;
    for (std::size_t i = 0; i < wins.size(); ++i) {
        EXPECT_EQ(after.rects[i], target(i) ? Grown(wins[i].rect, 40, 15) : wins[i].rect) << i;
        changed += after.rects[i] != wins[i].rect;
    }
    Report("2000 windows", run,
           "status 0, " + std::to_string(changed) + " of 2000 changed (3 due)");
}

TEST(Stress, WindowsComingAndGoingDuringTheRun) {
    const Rect stable = At(100, 100, 400, 200);
    std::string config;
    for (int i = 0; i < 150; ++i) config += "qv-churn\r\n0\r\nqv-churn 1\r\n10\r\n";
    config += "qv-stable target\r\n10\r\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    Windows windows({{"qv-stable target", stable}});
    windows.StartChurn("qv-churn ", 30);
    const RunOutcome run =
        RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false, 120000);
    const long created = windows.StopChurn();
    const Snapshot after =
        windows.DumpWhen([&](const Snapshot& s) { return s.rects[0] == Grown(stable, 40, 20); });
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.box.has_value());
    EXPECT_EQ(after.rects[0], Grown(stable, 40, 20));
    Report("churning windows", run,
           "status 0, the stable window zoomed once; " + std::to_string(created) +
               " windows came and went");
}

TEST(Stress, AHundredThousandEntries) {
    const Rect start = At(100, 100, 1000, 500);
    std::string config;
    for (int i = 0; i < 99999; ++i) config += "qv-bulk\r\n0\r\n";
    config += "qv-bulk\r\n10\r\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    Windows windows({{"qv-bulk target", start}});
    const RunOutcome run =
        RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false, 1800000);
    const Snapshot after = windows.DumpWhen(
        [&](const Snapshot& s) { return s.rects[0] == Grown(start, 100, 50); }, 120000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(after.rects[0], Grown(start, 100, 50));
    Report("100,000 entries", run,
           "status 0, the window zoomed by the last entry (" +
               std::to_string(config.size() / 1024) + " KiB file)");
}

TEST(Stress, ALineOf64Megabytes) {
    const Rect start = At(100, 100, 400, 200);
    const std::string huge(64u << 20, 'x');
    {
        Folder dir;
        dir.Write("quindarvel.cfg", huge + "\r\n10\r\nqv-line target\r\n10\r\n");
        Windows windows({{"qv-line target", start}});
        const RunOutcome run =
            RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false, 300000);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(Zoomed(windows, start), Grown(start, 40, 20));
        Report("64 MB title pattern", run, "status 0, the next entry still zoomed its window");
    }
    {
        Folder dir;
        dir.Write("quindarvel.cfg", "qv-line target\r\n" + huge + "\r\n");
        Windows windows({{"qv-line target", start}});
        const RunOutcome run =
            RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", true, 300000);
        EXPECT_EQ(run.status, 1);
        ASSERT_TRUE(run.box.has_value());
        const std::string tail = "\nFormat result longer than 4096 characters.";
        EXPECT_EQ(run.box->text.substr(run.box->text.size() - tail.size()), tail);
        EXPECT_EQ(windows.Dump().rects[0], start);
        Report("64 MB percentage line", run, "status 1, box: Format result longer than 4096...");
    }
}

// 50 programs that stopped answering, 19 entries naming them and a last one naming
// an ordinary window: the run must neither wait for them nor stop short.
TEST(Stress, FiftyHungPrograms) {
    const Rect start = At(100, 600, 400, 200);
    Windows windows({{"qv-responsive target", start}});
    for (int i = 0; i < 50; ++i) {
        windows.Stall(-1, At((i % 25) * 60, 100 + (i / 25) * 60, 50, 40),
                      "qv-hung " + std::to_string(100 + i));
    }
    std::string config;
    for (int i = 0; i < 19; ++i) config += "qv-hung " + std::to_string(100 + i * 2) + "\r\n10\r\n";
    config += "qv-responsive target\r\n10\r\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    const RunOutcome run =
        RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false, 120000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Zoomed(windows, start), Grown(start, 40, 20));
    Report("50 hung, 20 entries", run, "status 0, the responsive window zoomed by the last entry");
}

// A line longer than a 32-bit process can hold (a sparse file of 1.2 GB of NULs after
// a first entry): the first entry's window stays zoomed and the box reports the lack.
TEST(Stress, ALineTooLongToHold) {
    if (!Is32Bit(Executables().exe)) GTEST_SKIP() << "a 64-bit process holds the line";
    const Rect start = At(100, 100, 400, 200);
    Folder dir;
    dir.Write("quindarvel.cfg", "qv-oom target\r\n10\r\n");
    fs::resize_file(dir.path() / "quindarvel.cfg", std::uintmax_t{1200} << 20);
    Windows windows({{"qv-oom target", start}});
    const RunOutcome run =
        RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", true, 600000);
    EXPECT_EQ(run.status, 1);
    ASSERT_TRUE(run.box.has_value());
    const std::string tail = "\nOut of memory.";
    EXPECT_EQ(run.box->text.rfind("Exception EOutOfMemory in module quindarvel.exe at ", 0), 0u)
        << run.box->text;
    EXPECT_EQ(run.box->text.substr(run.box->text.size() - tail.size()), tail);
    EXPECT_EQ(Zoomed(windows, start), Grown(start, 40, 20));
    Report("1.2 GB line (win32)", run, "status 1, box: EOutOfMemory, Out of memory.");
}

TEST(Stress, AFileHeldOpenForWriting) {
    const Rect start = At(100, 100, 400, 200);
    Folder dir;
    dir.Write("quindarvel.cfg", "qv-held target\r\n10\r\n");
    Windows windows({{"qv-held target", start}});
    windows.Hold(WindowsPath(dir.path() / "quindarvel.cfg"));
    const RunOutcome run = RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.box.has_value());
    EXPECT_EQ(windows.Dump().rects[0], start);
    Report("file held for writing", run, "status 0, nothing shown, nothing changed");
}

TEST(Stress, AFolderInTheFilesPlace) {
    const Rect start = At(100, 100, 400, 200);
    Folder dir;
    fs::create_directory(dir.path() / "quindarvel.cfg");
    Windows windows({{"qv-folder target", start}});
    const RunOutcome run = RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.box.has_value()) << run.box->text;
    EXPECT_EQ(windows.Dump().rects[0], start);
    Report("a folder named .cfg", run, "status 0, nothing shown, nothing changed");
}

TEST(Stress, LongAndUnusualTitles) {
    std::string long_title = "qv-long ";
    while (long_title.size() < 4000) long_title += "Abc-" + std::to_string(long_title.size()) + " ";
    long_title.resize(4000);
    std::string bytes_title = "qv-bytes ";
    for (int b = 1; b <= 255; ++b) bytes_title.push_back(static_cast<char>(b));
    const Rect long_rect = At(100, 100, 400, 200), bytes_rect = At(700, 100, 400, 200);
    // A pattern can hold any byte but CR and 0x1A, so the bytes window is named by the
    // runs before and after those two; LF and NUL-free control bytes are content.
    const std::string before_cr = bytes_title.substr(9, 12);   // 0x01 .. 0x0C
    const std::string after_eof = bytes_title.substr(9 + 26);  // 0x1B .. 0xFF
    std::string lower_long = long_title.substr(1000, 2500);
    for (char& c : lower_long) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Folder dir;
    dir.Write("quindarvel.cfg",
              lower_long + "\r\n10\r\n" + after_eof + "\r\n10\r\n" + before_cr + "\r\n100\r\n");
    Windows windows({{long_title, long_rect}, {bytes_title, bytes_rect}});
    const RunOutcome run = RunQuindarvel(windows, dir.path(), dir.path(), "quindarvel.exe", false);
    const Rect both = Grown(Grown(bytes_rect, 40, 20), 440, 220);
    const Snapshot after = windows.DumpWhen([&](const Snapshot& s) {
        return s.rects[0] == Grown(long_rect, 40, 20) && s.rects[1] == both;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(after.rects[0], Grown(long_rect, 40, 20));
    EXPECT_EQ(after.rects[1], Grown(Grown(bytes_rect, 40, 20), 440, 220));
    Report("4000-byte and 1..255 titles", run, "status 0, both windows zoomed by their patterns");
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!TakeExecutables(argc, argv)) return 2;
    return RUN_ALL_TESTS();
}
