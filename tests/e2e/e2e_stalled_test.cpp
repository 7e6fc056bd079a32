// End-to-end tests of the real quindarvel.exe under Wine beside programs that don't
// answer: hung for good, busy for a while, or pumping their messages only now and then.
// None of them may hold up the run, and a placement posted to one lands once it pumps
// again. The ordinary runs are in e2e_test.cpp, which also holds main.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "e2e/harness.h"

namespace {

using namespace e2e;

// Programs that don't answer: a hung one, whose thread never pumps messages again,
// and a busy one, which pumps again after a few seconds. Neither may hold up the run.
class StalledPrograms : public testing::Test {
protected:
    // Runs quindarvel on this configuration; a run that had to be killed has status -1.
    RunOutcome Run(Windows& windows, const std::string& config) {
        exe_dir_.Write("quindarvel.cfg", config);
        const RunOutcome run = RunQuindarvel(windows, exe_dir_.path(), exe_dir_.path(),
                                             "quindarvel.exe", false, 60000);
        std::printf("run took %.2f s\n", run.seconds);
        return run;
    }
    Folder exe_dir_;
};

TEST_F(StalledPrograms, AHungTargetDoesntHoldUpTheEntriesAfterIt) {
    Windows windows({{"qv-after hung", At(500, 100, 200, 100)}});
    const std::uint32_t hung = windows.Stall(-1, At(100, 100, 200, 100), "qv-hung target");
    const RunOutcome run = Run(windows, "qv-hung target\r\n10\r\nqv-after hung\r\n10\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.box.has_value());
    const Snapshot after = windows.Dump();
    EXPECT_EQ(after.rects[0], (Rect{490, 95, 710, 205}));
    // Its placement waits for it to run again, which it never does.
    EXPECT_EQ(after.TopRect(hung), At(100, 100, 200, 100));
}

TEST_F(StalledPrograms, ABusyTargetIsZoomedOnceItRunsAgain) {
    Windows windows({{"qv-after busy", At(500, 100, 200, 100)}});
    const std::uint32_t busy = windows.Stall(4000, At(100, 100, 200, 100), "qv-busy target");
    const RunOutcome run = Run(windows, "qv-busy target\r\n10\r\nqv-after busy\r\n-10\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.box.has_value());
    EXPECT_EQ(windows.Dump().rects[0], (Rect{510, 105, 690, 195}));
    // The posted placement takes effect when the program pumps again.
    const Rect zoomed{90, 95, 310, 205};
    std::optional<Rect> rect;
    for (int i = 0; i < 100 && rect != zoomed; ++i) {
        rect = windows.Dump().TopRect(busy);
        if (rect != zoomed) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(rect, zoomed);
}

// A program that pumps messages only now and then (20 ms every 1.5 s, as one still
// starting up) fails the probe, so its placements are posted and carried out once it
// pumps again. Named twice, it must still end where a window that answers would: the
// second zoom on top of the first.
TEST_F(StalledPrograms, TwoEntriesOnABusyWindowBothApply) {
    struct Row {
        const char* name;
        std::string config;
        Rect after;
    } rows[] = {
        // 400 x 300 at (600,300) grows to 480 x 360 at (560,270), then shrinks from there.
        {"grown, then shrunk", "qv-slow target\r\n20\r\nqv-slow\r\n-30\r\n",
         At(632, 324, 336, 252)},
        // Windows takes the negative size that -150 asks for as 0, so the second zoom
        // grows nothing.
        {"shrunk past nothing, then grown", "qv-slow target\r\n-150\r\nqv-slow\r\n100\r\n",
         At(900, 525, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Windows windows({{"qv-beside slow", At(100, 100, 200, 100)}});
        const std::uint32_t slow =
            windows.Stall(1500, At(600, 300, 400, 300), "qv-slow target", 20);
        const RunOutcome run = Run(windows, row.config);
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.box.has_value());
        std::optional<Rect> rect;
        for (int i = 0; i < 100 && rect != row.after; ++i) {
            rect = windows.Dump().TopRect(slow);
            if (rect != row.after) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_EQ(rect, row.after);
        EXPECT_EQ(windows.Dump().rects[0], At(100, 100, 200, 100));
    }
}

TEST_F(StalledPrograms, AHungWindowThatNoEntryNamesIsPassedOver) {
    Windows windows({{"qv-beside hung", At(500, 100, 200, 100)}});
    const std::uint32_t hung = windows.Stall(-1, At(100, 100, 200, 100), "qv-unnamed hung");
    const RunOutcome run = Run(windows, "qv-beside hung\r\n10\r\n");
    EXPECT_EQ(run.status, 0);
    const Snapshot after = windows.Dump();
    EXPECT_EQ(after.rects[0], (Rect{490, 95, 710, 205}));
    EXPECT_EQ(after.TopRect(hung), At(100, 100, 200, 100));
}

}  // namespace
