// End-to-end tests of the X11 build of quindarvel under Xvfb, run once per window
// manager of the matrix and once with none (QV_WM says which). The fixture client makes
// windows with chosen titles, sizes and gravities and reports their outer rectangles
// as the geometry of their top-level ancestor (the frame, under a window manager), so
// the tests check the rectangles the rules give independently of how quindarvel
// reads them; they also check that the stacking order and the focus stay. These are
// the runs on windows that hold still, the failures, the check and the command line;
// x11_midrun_test.cpp changes the desktop during a run, and x11_cells_test.cpp has
// windows that take sizes in steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "x11/x11_suite.h"

namespace x11 {
namespace {

namespace fs = std::filesystem;
using e2e::Folder;
using e2e::Outcome;
using e2e::Suite;
using e2e::Zoomed;

TEST(X11, ZoomsNorthWestAndStaticGravityWindowsExactly) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-basic target", 100, 100, 400, 300},
                      {"qx-static target", 700, 150, 300, 200, true},
                      {"qx-other", 100, 600, 200, 100}});
    const Snapshot before = fixture.Dump();
    const Outcome run =
        RunX11Build(&fixture, "QX-BASIC TARGET\r\n25\r\nqx-static\r\n-10\r\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 25), Zoomed(before.rects[1], -10),
                                        before.rects[2]};
    const Snapshot after = fixture.Await(expected);
    EXPECT_EQ(after.rects, expected);
    e2e::ExpectStackAndFocusKept(before, after);
    // Under a window manager the outer rectangle holds the frame as well: a title bar,
    // if no border.
    const bool framed = WindowManager() != "none";
    const Rect& r = before.rects[0];
    EXPECT_EQ(r.right - r.left > 400 || r.bottom - r.top > 300, framed) << r;
}

TEST(X11, TheBottomMostMatchIsZoomed) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-last Notes - Editor", 100, 100, 200, 100},
                      {"qx-last notes", 500, 100, 200, 100},
                      {"qx-last Notepad", 900, 100, 200, 100}});
    const Snapshot before = fixture.Dump();
    ASSERT_EQ(before.stack.size(), 3u);
    // The last matching window in the order top to bottom.
    std::size_t target = 3;
    for (const long id : before.stack) {
        const auto index = static_cast<std::size_t>(
            std::find(before.ids.begin(), before.ids.end(), id) - before.ids.begin());
        if (index != 2) target = index;
    }
    const Outcome run = RunX11Build(&fixture, "QX-LAST NOTES\r\n10\r\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<Rect> expected = before.rects;
    expected[target] = Zoomed(before.rects[target], 10);
    const Snapshot after = fixture.Await(expected);
    EXPECT_EQ(after.rects, expected);
    e2e::ExpectStackAndFocusKept(before, after);
}

TEST(X11, ABadPercentageShowsTheDialogAndEndsWithStatusOne) {
    XFixture fixture({{"qx-fail one", 100, 100, 200, 100}, {"qx-fail three", 500, 100, 200, 100}});
    const Snapshot before = fixture.Dump();
    const Outcome run = RunX11Build(
        &fixture, "qx-fail one\r\n10\r\nqx-fail two\r\nabc\r\nqx-fail three\r\n10\r\n", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.dialog.has_value()) << "no \"Application Error\" dialog";
    e2e::ExpectABadPercentageOnLineFour(run.err);
    if (Tiling()) return;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 10), before.rects[1]};
    EXPECT_EQ(fixture.Await(expected).rects, expected);
}

// A tiling manager lays out every window it doesn't float: the check says the window is
// tiled and stays as it is, the run leaves it, and the layout, the stacking order and
// the focus stay.
TEST(X11, UnderATilingManagerTheLayoutStays) {
    if (!Tiling()) GTEST_SKIP() << "for a tiling manager";
    XFixture fixture({{"qx-tile one", 100, 100, 400, 300}, {"qx-tile two", 600, 100, 300, 200}});
    const Snapshot before = fixture.Dump();
    e2e::Folder dir;
    dir.Write("quindarvel.cfg", "qx-tile one\n25\nqx-tile two\n-10\n");
    const e2e::CheckOutcome checked = e2e::RunCheckProgram(e2e::Suite().check, dir.path(), {}, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("\"qx-tile one\" [tiled]"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("the window is tiled"), std::string::npos) << checked.out;
    const std::vector<std::pair<std::uint32_t, Rect>> predicted = e2e::PredictedRects(
        e2e::RunCheckProgram(e2e::Suite().check, dir.path(), {"--json"}, {}).out);
    ASSERT_EQ(predicted.size(), 2u);
    EXPECT_EQ(predicted[0].second, before.rects[0]);
    EXPECT_EQ(predicted[1].second, before.rects[1]);
    const Outcome run = RunX11Build(&fixture, "qx-tile one\n25\nqx-tile two\n-10\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    // Time for the manager to do anything it would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Snapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, before.rects);
    e2e::ExpectStackAndFocusKept(before, after);
}

// Linux editors end lines with a lone LF; such a file reads as its author sees it.
TEST(X11, LfLineEndsEndLines) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-lf target", 300, 200, 400, 300}, {"qx-lf other", 900, 200, 200, 100}});
    const Snapshot before = fixture.Dump();
    const Outcome run = RunX11Build(&fixture, "// written with nano\nqx-lf target\n25\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 25), before.rects[1]};
    EXPECT_EQ(fixture.Await(expected).rects, expected);
}

// Something other than a regular file where the configuration belongs is a file that
// can't be opened: the run ends at once with status 0. Opening a FIFO for reading
// would otherwise wait for a writer that never comes.
TEST(X11, WhatIsNoRegularFileIsNotRead) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
    } rows[] = {
        {"a FIFO is passed over, with no writer waited for",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a folder is passed over", [](const fs::path& p) { fs::create_directory(p); }},
        {"a device is passed over, unread",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Folder dir;
        row.make(dir.path() / "quindarvel.cfg");
        fs::copy_file(Suite().quindarvel, dir.path() / "quindarvel");
        const std::string err_path = (dir.path() / "stderr").string();
        const pid_t pid = e2e::Spawn({(dir.path() / "quindarvel").string()}, dir.path(), err_path);
        EXPECT_EQ(e2e::WaitFor(pid, 10000), 0) << "-1: it had to be killed";
        std::ifstream err(err_path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}), "");
    }
}

// The check program beside quindarvel: the rectangles it predicts are those the rules
// give the windows as the fixture reads them, and those the run then gives.
TEST(X11, TheCheckPredictsTheRun) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-check one", 300, 200, 400, 300}, {"qx-check two", 900, 200, 201, 151}});
    e2e::ExpectTheCheckPredictsTheRun(fixture, "qx-check one", "qx-check two");
}

// X holds positions and sizes to 16 bits, so a second entry on a window grown past
// them starts from what X left: the check says the status and rectangle the run gives.
TEST(X11, TheCheckPredictsARunPastXsLimits) {
    if (WindowManager() != "none") {
        GTEST_SKIP() << "a manager keeps so large a window to its own limits";
    }
    XFixture fixture({{"qx-limits", 100, 100, 800, 600}});
    const e2e::Prediction p =
        e2e::ExpectTheRunAsChecked(fixture, "qx-limits\n200000\nqx-limits\n200000\n", 0, {1});
    ASSERT_EQ(p.rects.size(), 2u) << p.report;
    EXPECT_EQ(p.rects[1], (Rect{-32768, -32768, -1, -1}));
}

TEST(X11, ArgumentsAreAnsweredWithoutTouchingTheDesktop) {
    // Small, so that its zoom stays on the screen wherever a manager put it.
    XFixture fixture({{"qx-args target", 300, 300, 200, 150}});
    e2e::ExpectArgumentsLeaveTheDesktop(fixture, "qx-args target", !Tiling());
}

TEST(X11, NoConfigurationTouchesNoDisplay) {
    const Outcome run = RunX11Build(nullptr, std::nullopt, false, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST(X11, ADisplayOutOfReachIsAFailure) {
    const Outcome run = RunX11Build(nullptr, "qx-none\r\n10\r\n", false, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("Exception EInOutError in module quindarvel at "
                            "[0-9A-F]{8}\\.\nNo X display to work on: DISPLAY is not set\\.\n")))
        << run.err;
}

}  // namespace
}  // namespace x11
