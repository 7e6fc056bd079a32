// The X11 build keeps the run's rules when its window manager or its X server won't: a
// manager that is stopped does the requests in its own time, and each entry on a window
// still starts from where the one before put it; a window whose program states a
// minimum size ends at that size, centred where the rules put it, as the check says
// beforehand; a server that stops answering, or goes away, ends the run with the report
// within the patience.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "x11/x11_proxy.h"
#include "x11/x11_suite.h"

namespace x11 {
namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::Zoomed;
using namespace std::chrono_literals;

// Sends sig to the process and every process below it.
void SignalTree(pid_t pid, int sig) {
    kill(pid, sig);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
            parent == pid) {
            SignalTree(static_cast<pid_t>(std::stol(name)), sig);
        }
    }
}

// A manager stopped for the whole run (busy, or in a debugger) does both requests once
// it runs again, in order: the window ends at the size of the two entries compounded.
TEST(X11Rules, EntriesCompoundWhileTheManagerIsStopped) {
    if (WindowManager() == "none") GTEST_SKIP() << "no manager to stop";
    if (Tiling()) GTEST_SKIP() << kTiled;
    const char* pid = std::getenv("QV_WM_PID");
    ASSERT_TRUE(pid != nullptr && *pid != '\0');
    XFixture fixture({{"qx-stopped", 300, 200, 402, 325}});
    const Snapshot before = fixture.Dump();
    SignalTree(static_cast<pid_t>(std::atol(pid)), SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    const Outcome run = RunX11Build(&fixture, "qx-stopped\n25\nqx-stopped\n25\n", false);
    const auto took = std::chrono::steady_clock::now() - start;
    SignalTree(static_cast<pid_t>(std::atol(pid)), SIGCONT);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(took, 15s);
    const Rect expected = Zoomed(Zoomed(before.rects[0], 25), 25);
    const Rect got = fixture.Await({expected}).rects[0];
    EXPECT_EQ(got.right - got.left, expected.right - expected.left) << got;
    EXPECT_EQ(got.bottom - got.top, expected.bottom - expected.top) << got;
    // Where a manager puts a frame for a position asked for is learnt from its answers
    // (twm and evilwm add their border): one that answers nothing during the run may
    // leave the frame that far off.
    EXPECT_LE(std::abs(got.left - expected.left), 2) << got;
    EXPECT_LE(std::abs(got.top - expected.top), 2) << got;
}

// A window whose program states a minimum of 300 x 200 is given that size where the rules
// ask for less, centred where they put it, and the next entry starts from there: the
// check says beforehand the status and every rectangle the run gives.
TEST(X11Rules, TheCheckPredictsAWindowHeldToItsMinimum) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    struct Row {
        const char* name;
        std::string config;
        int status;
    } rows[] = {
        {"shrunk below the minimum, then grown from the minimum", "qx-min\n-50\nqx-min\n10\n", 0},
        {"shrunk to a pixel, held at the minimum, then grown past 32 bits from there: the "
         "growth fails",
         "qx-min\n-99\nqx-min\n2000000000\n", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XFixture fixture({{"qx-min", 300, 200, 402, 325, false, false, true}});
        const Snapshot before = fixture.Dump();
        e2e::Folder dir;
        dir.Write("quindarvel.cfg", row.config);
        const e2e::CheckOutcome checked =
            e2e::RunCheckProgram(e2e::Suite().check, dir.path(), {"--json"}, {});
        EXPECT_EQ(checked.status, row.status) << checked.out;
        std::vector<Rect> predicted;
        for (const auto& [window, rect] : e2e::PredictedRects(checked.out)) {
            predicted.push_back(rect);
        }
        ASSERT_FALSE(predicted.empty()) << checked.out;
        // The first entry: the minimum, centred where the rules put the window.
        const Rect asked =
            Zoomed(before.rects[0], row.config.find("-50") != std::string::npos ? -50 : -99);
        const Rect& first = predicted[0];
        EXPECT_GE(first.right - first.left, 300) << first;
        EXPECT_GE(first.bottom - first.top, 200) << first;
        EXPECT_LE(std::abs((first.left + first.right) - (asked.left + asked.right)), 1) << first;
        EXPECT_LE(std::abs((first.top + first.bottom) - (asked.top + asked.bottom)), 1) << first;
        if (row.status == 0) {
            ASSERT_EQ(predicted.size(), 2u) << checked.out;
            EXPECT_EQ(predicted[1], Zoomed(first, 10));
        }
        const Outcome run = RunX11Build(&fixture, row.config, row.status != 0);
        EXPECT_EQ(run.status, row.status) << run.err;
        const std::vector<Rect> expected = {predicted.back()};
        EXPECT_EQ(fixture.Await(expected).rects, expected) << checked.out;
    }
}

// Runs quindarvel through a stand-in display that passes everything on to the real one
// until, after `after` (at once when zero), it stops answering or goes away.
struct ServerRow {
    const char* name;
    std::chrono::milliseconds after;
    DisplayProxy::Mode then;
    std::string says;  // what the report's second line says, a regular expression
};

// A server that doesn't answer (stopped before the run, or during it) or that goes away
// mid-run ends the run with status 1 and the report, within the patience of 5 seconds:
// never a hang, and never status 0 with entries left undone.
// The server's silence reaches the run the same way under any manager: tried where the
// run configures windows itself (none) and where it asks a manager that frames them
// (openbox), not once more under every manager (each try waits out the patience).
TEST(X11Rules, AServerThatStopsOrGoesAwayEndsTheRunWithAReport) {
    const std::string wm = std::getenv("QV_WM") != nullptr ? std::getenv("QV_WM") : "";
    if (wm != "none" && wm != "openbox") GTEST_SKIP() << "tried under none and openbox";
    XFixture fixture({{"qx-server", 300, 200, 400, 300}});
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "qx-server\n0\n";
    const ServerRow rows[] = {
        {"stopped before the run", 0ms, DisplayProxy::Mode::kSilent,
         "did not answer within 5 seconds"},
        {"stopped during the run", 300ms, DisplayProxy::Mode::kSilent,
         "did not answer within 5 seconds"},
        {"stopped in the middle of a reply", 300ms, DisplayProxy::Mode::kCutMidReply,
         "did not answer within 5 seconds"},
        {"gone during the run", 300ms, DisplayProxy::Mode::kClosed,
         "(broke off the connection|did not answer)"},
    };
    for (const ServerRow& row : rows) {
        SCOPED_TRACE(row.name);
        DisplayProxy proxy(row.after.count() == 0 ? row.then : DisplayProxy::Mode::kPassing);
        const auto start = std::chrono::steady_clock::now();
        const Outcome run = e2e::RunBuild(many, {{"DISPLAY", proxy.display()}}, [&] {
            if (row.after.count() == 0) return;
            std::this_thread::sleep_for(row.after);
            proxy.Become(row.then);
        });
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(std::regex_search(
            run.err, std::regex("^Exception EInOutError in module quindarvel at [0-9A-F]{8}\\.\n"
                                "The X display \":[0-9]+\" " +
                                row.says)))
            << run.err;
        EXPECT_LT(took, 8s);
    }
}

}  // namespace
}  // namespace x11
