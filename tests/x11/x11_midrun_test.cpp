// The X11 build's end-to-end tests where the desktop changes while a run goes on:
// windows that come and go, a title changed, a window raised, a window destroyed. Each
// change must be seen by the entries after it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "x11/x11_suite.h"

namespace x11 {
namespace {

namespace fs = std::filesystem;
using e2e::Hex;
using e2e::Outcome;
using e2e::Zoomed;

TEST(X11, WindowsThatComeAndGoAreSkipped) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-stable target", 100, 100, 400, 200}});
    const Snapshot before = fixture.Dump();
    ASSERT_EQ(fixture.Command("churn 20 " + Hex("qx-churn "), 10000), "churning");
    std::string config;
    for (int i = 0; i < 100; ++i) config += "qx-churn\r\n0\r\nqx-churn 1\r\n10\r\n";
    config += "qx-stable target\r\n10\r\n";
    const Outcome run = RunX11Build(&fixture, config, false);
    const std::string stopped = fixture.Command("stop", 10000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 10)};
    EXPECT_EQ(fixture.Await(expected).rects, expected) << stopped;
}

// Runs a long configuration and, well into the run, has the fixture carry out a
// command; the fixture's answer and the run's exit status.
std::string RunWithAChangeMidway(XFixture& fixture, const std::string& config,
                                 const std::string& command) {
    e2e::Folder dir;
    dir.Write("quindarvel.cfg", config);
    fs::copy_file(e2e::Suite().quindarvel, dir.path() / "quindarvel");
    const pid_t pid = e2e::Spawn({(dir.path() / "quindarvel").string()}, dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string answer = fixture.Command(command, 10000);
    return answer + " " + std::to_string(e2e::WaitFor(pid, 60000));
}

TEST(X11, ATitleChangedDuringTheRunIsSeen) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    // Small, so that its zoom stays on the screen wherever a manager put it.
    XFixture fixture({{"qx-flip old", 300, 300, 200, 150}});
    const Snapshot before = fixture.Dump();
    std::string config;
    for (int i = 0; i < 20000; ++i) config += "qx-flip new\r\n0\r\nqx-flip old\r\n0\r\n";
    config += "qx-flip new\r\n50\r\n";
    // Well into the run, the window takes the title that the last entry names.
    EXPECT_EQ(RunWithAChangeMidway(fixture, config, "retitle 0 " + Hex("qx-flip new")),
              "retitled 0");
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 50)};
    EXPECT_EQ(fixture.Await(expected).rects, expected);
}

// The stack is kept between entries; a window raised during the run must still change
// which match is the last. Restacked directly, so with no window manager only.
TEST(X11, AWindowRaisedDuringTheRunIsSeen) {
    if (WindowManager() != "none") {
        GTEST_SKIP() << "a window manager decides itself whether to restack";
    }
    XFixture fixture({{"qx-raise one", 300, 300, 400, 300}, {"qx-raise two", 800, 300, 400, 300}});
    const Snapshot before = fixture.Dump();
    ASSERT_EQ(before.stack.front(), before.ids[1]);  // the last made is on top
    std::string config;
    for (int i = 0; i < 20000; ++i) config += "qx-raise\r\n0\r\n";
    config += "qx-raise\r\n50\r\n";
    // Well into the run, the bottom-most match goes to the top: the other one is now
    // the last match.
    EXPECT_EQ(RunWithAChangeMidway(fixture, config, "raise 0"), "raised 0");
    const std::vector<Rect> expected = {before.rects[0], Zoomed(before.rects[1], 50)};
    EXPECT_EQ(fixture.Await(expected).rects, expected);
}

// A window destroyed is taken out of the stack kept between entries: the last match
// is then the other one, under every manager and with none.
TEST(X11, AWindowDestroyedDuringTheRunIsPassedOver) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-gone one", 300, 300, 300, 200}, {"qx-gone two", 800, 300, 300, 200}});
    const Snapshot before = fixture.Dump();
    ASSERT_EQ(before.stack.size(), 2u);
    // The bottom-most match goes.
    const std::size_t gone = before.stack.back() == before.ids[0] ? 0 : 1;
    std::string config;
    for (int i = 0; i < 20000; ++i) config += "qx-gone\r\n0\r\n";
    config += "qx-gone\r\n50\r\n";
    EXPECT_EQ(RunWithAChangeMidway(fixture, config, "destroy " + std::to_string(gone)),
              "destroyed 0");
    std::vector<Rect> expected = {Zoomed(before.rects[0], 50), Zoomed(before.rects[1], 50)};
    expected[gone] = Rect{0, 0, 0, 0};
    EXPECT_EQ(fixture.Await(expected).rects, expected);
}

}  // namespace
}  // namespace x11
