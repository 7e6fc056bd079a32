// End-to-end tests of the X11 build of quindarvel under Xvfb, run once per window
// manager of the matrix and once with none (QV_WM says which). The fixture client makes
// windows with chosen titles, sizes and gravities and reports their outer rectangles
// as the geometry of their top-level ancestor (the frame, under a window manager), so
// the tests check the rectangles the rules give independently of how quindarvel
// reads them; they also check that the stacking order and the focus stay.
// Usage: x11_tests <quindarvel> <x11_fixture> [gtest flags]
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Folder;
using e2e::Hex;
using e2e::Rect;
using e2e::Zoomed;

std::string g_exe, g_fixture;

struct XWin {
    std::string title;
    int x, y, w, h;
    bool static_gravity = false;
    bool cells = false;  // sized in cells of 7 x 13 over a base of 4 x 4, as a terminal
};

// What the X11 fixture reports: its windows' outer rectangles, their stacking order
// and the focus.
struct XSnapshot {
    std::vector<std::uint32_t> ids;
    std::vector<Rect> rects;
    std::vector<std::uint32_t> stack;  // own windows, top to bottom
    std::uint32_t focus = 0;
};

std::vector<std::string> WindowLines(const std::vector<XWin>& windows) {
    std::vector<std::string> lines;
    for (const XWin& w : windows) {
        lines.push_back("window " + std::to_string(w.x) + " " + std::to_string(w.y) + " " +
                        std::to_string(w.w) + " " + std::to_string(w.h) + " " +
                        (w.cells            ? "cells "
                         : w.static_gravity ? "static "
                                            : "nw ") +
                        Hex(w.title));
    }
    return lines;
}

// The X11 fixture client holding a set of windows for as long as it lives.
class XFixture {
public:
    explicit XFixture(const std::vector<XWin>& windows)
        : client_({g_fixture}, WindowLines(windows), 30000) {}

    XSnapshot Dump() {
        XSnapshot s;
        for (const std::string& line : client_.Lines("dump", 30000)) {
            std::istringstream in(line);
            std::string kind;
            in >> kind;
            if (kind == "win") {
                unsigned index = 0;
                std::uint32_t id = 0;
                Rect r{};
                in >> index >> id >> r.left >> r.top >> r.right >> r.bottom;
                s.ids.push_back(id);
                s.rects.push_back(r);
            } else if (kind == "stack") {
                for (std::uint32_t id; in >> id;) s.stack.push_back(id);
            } else if (kind == "focus") {
                in >> s.focus;
            }
        }
        return s;
    }

    std::string Command(const std::string& line, int timeout_ms) {
        return client_.Command(line, timeout_ms);
    }

private:
    e2e::FixtureClient client_;
};

struct Outcome {
    int status;
    std::string err;
    std::optional<std::string> dialog;
};

// Runs a copy of quindarvel from a folder holding `config` (none when nullopt); the
// fixture answers the dialog when one is due.
Outcome RunX11Build(XFixture* fixture, const std::optional<std::string>& config, bool dialog,
                    bool with_display = true) {
    Outcome run{0, "", std::nullopt};
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    if (!with_display) env.emplace_back("DISPLAY", std::nullopt);
    const e2e::CopyRun copy = e2e::RunCopy(g_exe, config, env, [&] {
        if (!dialog || fixture == nullptr) return;
        const std::string answer = fixture->Command("dialog 10000", 30000);
        if (answer.rfind("dialog ", 0) == 0) run.dialog = answer;
    });
    run.status = copy.status;
    run.err = copy.err;
    return run;
}

// A window manager acts on the request after quindarvel has gone, so wait a while for
// the expected rectangles before comparing.
XSnapshot Await(XFixture& fixture, const std::vector<Rect>& expected) {
    XSnapshot s;
    for (int i = 0; i < 500; ++i) {
        s = fixture.Dump();
        if (s.rects == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return s;
}

// Under a tiling manager (i3 in the matrix) the manager sizes every window itself, so
// the cases of exact rectangles don't apply there.
bool Tiling() {
    const char* wm = std::getenv("QV_WM");
    return wm != nullptr && std::string(wm) == "i3";
}
constexpr const char* kTiled = "a tiling manager sizes every window itself";

void ExpectStackAndFocusKept(const XSnapshot& before, const XSnapshot& after) {
    EXPECT_EQ(after.stack, before.stack);
    EXPECT_EQ(after.focus, before.focus);
}

TEST(X11, ZoomsNorthWestAndStaticGravityWindowsExactly) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-basic target", 100, 100, 400, 300},
                      {"qx-static target", 700, 150, 300, 200, true},
                      {"qx-other", 100, 600, 200, 100}});
    const XSnapshot before = fixture.Dump();
    const Outcome run =
        RunX11Build(&fixture, "QX-BASIC TARGET\r\n25\r\nqx-static\r\n-10\r\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 25), Zoomed(before.rects[1], -10),
                                        before.rects[2]};
    const XSnapshot after = Await(fixture, expected);
    EXPECT_EQ(after.rects, expected);
    ExpectStackAndFocusKept(before, after);
    // Under a window manager the outer rectangle holds the frame as well: a title bar,
    // if no border.
    const bool framed = std::string(std::getenv("QV_WM") ? std::getenv("QV_WM") : "") != "none";
    const Rect& r = before.rects[0];
    EXPECT_EQ(r.right - r.left > 400 || r.bottom - r.top > 300, framed) << r;
}

TEST(X11, TheBottomMostMatchIsZoomed) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-last Notes - Editor", 100, 100, 200, 100},
                      {"qx-last notes", 500, 100, 200, 100},
                      {"qx-last Notepad", 900, 100, 200, 100}});
    const XSnapshot before = fixture.Dump();
    ASSERT_EQ(before.stack.size(), 3u);
    // The last matching window in the order top to bottom.
    std::size_t target = 3;
    for (std::uint32_t id : before.stack) {
        const auto index = static_cast<std::size_t>(
            std::find(before.ids.begin(), before.ids.end(), id) - before.ids.begin());
        if (index != 2) target = index;
    }
    const Outcome run = RunX11Build(&fixture, "QX-LAST NOTES\r\n10\r\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<Rect> expected = before.rects;
    expected[target] = Zoomed(before.rects[target], 10);
    const XSnapshot after = Await(fixture, expected);
    EXPECT_EQ(after.rects, expected);
    ExpectStackAndFocusKept(before, after);
}

TEST(X11, WindowsThatComeAndGoAreSkipped) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-stable target", 100, 100, 400, 200}});
    const XSnapshot before = fixture.Dump();
    ASSERT_EQ(fixture.Command("churn 20 " + Hex("qx-churn "), 10000), "churning");
    std::string config;
    for (int i = 0; i < 100; ++i) config += "qx-churn\r\n0\r\nqx-churn 1\r\n10\r\n";
    config += "qx-stable target\r\n10\r\n";
    const Outcome run = RunX11Build(&fixture, config, false);
    const std::string stopped = fixture.Command("stop", 10000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 10)};
    EXPECT_EQ(Await(fixture, expected).rects, expected) << stopped;
}

// Runs a long configuration and, well into the run, has the fixture carry out a
// command; the fixture's answer and the run's exit status.
std::string RunWithAChangeMidway(XFixture& fixture, const std::string& config,
                                 const std::string& command) {
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    fs::copy_file(g_exe, dir.path() / "quindarvel");
    const pid_t pid = e2e::Spawn({(dir.path() / "quindarvel").string()}, dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string answer = fixture.Command(command, 10000);
    return answer + " " + std::to_string(e2e::WaitFor(pid, 60000));
}

TEST(X11, ATitleChangedDuringTheRunIsSeen) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    // Small, so that its zoom stays on the screen wherever a manager put it.
    XFixture fixture({{"qx-flip old", 300, 300, 200, 150}});
    const XSnapshot before = fixture.Dump();
    std::string config;
    for (int i = 0; i < 20000; ++i) config += "qx-flip new\r\n0\r\nqx-flip old\r\n0\r\n";
    config += "qx-flip new\r\n50\r\n";
    // Well into the run, the window takes the title that the last entry names.
    EXPECT_EQ(RunWithAChangeMidway(fixture, config, "retitle 0 " + Hex("qx-flip new")),
              "retitled 0");
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 50)};
    EXPECT_EQ(Await(fixture, expected).rects, expected);
}

// The stack is kept between entries; a window raised during the run must still change
// which match is the last. Restacked directly, so with no window manager only.
TEST(X11, AWindowRaisedDuringTheRunIsSeen) {
    if (std::string(std::getenv("QV_WM") ? std::getenv("QV_WM") : "") != "none") {
        GTEST_SKIP() << "a window manager decides itself whether to restack";
    }
    XFixture fixture({{"qx-raise one", 300, 300, 400, 300}, {"qx-raise two", 800, 300, 400, 300}});
    const XSnapshot before = fixture.Dump();
    ASSERT_EQ(before.stack.front(), before.ids[1]);  // the last made is on top
    std::string config;
    for (int i = 0; i < 20000; ++i) config += "qx-raise\r\n0\r\n";
    config += "qx-raise\r\n50\r\n";
    // Well into the run, the bottom-most match goes to the top: the other one is now
    // the last match.
    EXPECT_EQ(RunWithAChangeMidway(fixture, config, "raise 0"), "raised 0");
    const std::vector<Rect> expected = {before.rects[0], Zoomed(before.rects[1], 50)};
    EXPECT_EQ(Await(fixture, expected).rects, expected);
}

// A window destroyed is taken out of the stack kept between entries: the last match
// is then the other one, under every manager and with none.
TEST(X11, AWindowDestroyedDuringTheRunIsPassedOver) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-gone one", 300, 300, 300, 200}, {"qx-gone two", 800, 300, 300, 200}});
    const XSnapshot before = fixture.Dump();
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
    EXPECT_EQ(Await(fixture, expected).rects, expected);
}

TEST(X11, ABadPercentageShowsTheDialogAndEndsWithStatusOne) {
    XFixture fixture({{"qx-fail one", 100, 100, 200, 100}, {"qx-fail three", 500, 100, 200, 100}});
    const XSnapshot before = fixture.Dump();
    const Outcome run = RunX11Build(
        &fixture, "qx-fail one\r\n10\r\nqx-fail two\r\nabc\r\nqx-fail three\r\n10\r\n", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.dialog.has_value()) << "no \"Application Error\" dialog";
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("Exception EConvertError in module quindarvel at "
                            "[0-9A-F]{8}\\.\n'abc' is not a valid integer value\\.\n"
                            // and where it lies, with the check's hint
                            "/[^\n]*/quindarvel\\.cfg:4: this line stands where a percentage "
                            "belongs: is a line missing above it\\?\n")))
        << run.err;
    if (Tiling()) return;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 10), before.rects[1]};
    EXPECT_EQ(Await(fixture, expected).rects, expected);
}

// A tiling manager answers a request with the size its layout gives: the run takes
// that answer and ends, and the layout, the stacking order and the focus stay.
TEST(X11, UnderATilingManagerTheLayoutStays) {
    if (!Tiling()) GTEST_SKIP() << "for a tiling manager";
    XFixture fixture({{"qx-tile one", 100, 100, 400, 300}, {"qx-tile two", 600, 100, 300, 200}});
    const XSnapshot before = fixture.Dump();
    const Outcome run = RunX11Build(&fixture, "qx-tile one\n25\nqx-tile two\n-10\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    // Time for the manager to do anything it would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const XSnapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, before.rects);
    ExpectStackAndFocusKept(before, after);
}

// Waits for the window to move and then hold still for half a second (a manager may
// size a frame first and move it later, and under load well apart); its rectangle
// then.
Rect Settled(XFixture& fixture, std::size_t index, const XSnapshot& before) {
    XSnapshot after = fixture.Dump();
    int still = 0;
    for (int i = 0; i < 200 && still < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const XSnapshot again = fixture.Dump();
        still = again.rects == after.rects && after.rects != before.rects ? still + 1 : 0;
        after = again;
    }
    return after.rects.at(index);
}

// A window that takes sizes only in steps (a terminal's character cells) ends at the
// size the rules give to within a step, centred where the rules put it.
void ExpectWithinAStep(const Rect& rules, const Rect& got, long step_x, long step_y) {
    EXPECT_LT(std::abs((rules.right - rules.left) - (got.right - got.left)), step_x) << got;
    EXPECT_LT(std::abs((rules.bottom - rules.top) - (got.bottom - got.top)), step_y) << got;
    EXPECT_LE(std::abs((rules.left + rules.right) - (got.left + got.right)), step_x) << got;
    EXPECT_LE(std::abs((rules.top + rules.bottom) - (got.top + got.bottom)), step_y) << got;
}

// A terminal takes sizes in whole character cells, so a manager grants the nearest
// such size rather than the one asked for. The run takes that answer: it neither waits
// for a size that won't come nor "corrects" a position whose difference came from the
// size, so the window ends centred where the rules put it, within a cell.
TEST(X11, AWindowSizedInCellsEndsCentredWithinACell) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    const char* wm = std::getenv("QV_WM");
    if (wm == nullptr || std::string(wm) == "none") {
        GTEST_SKIP() << "with no window manager nothing holds a window to its cells";
    }
    XFixture fixture({{"qx-cells", 300, 200, 4 + 7 * 57, 4 + 13 * 23, false, true}});
    const XSnapshot before = fixture.Dump();
    const Outcome run = RunX11Build(&fixture, "qx-cells\n25\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectWithinAStep(Zoomed(before.rects[0], 25), Settled(fixture, 0, before), 7, 13);
    ExpectStackAndFocusKept(before, fixture.Dump());
}

// The same with a real terminal, grown and then shrunk by two runs: xterm sizes itself
// in cells of its font, and answers a resize by redrawing at that size.
TEST(X11, AnXtermEndsCentredWithinACell) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    Folder dir;
    const pid_t xterm =
        e2e::Spawn({"xterm", "-T", "qx-xterm", "-geometry", "60x20+300+200", "-e", "sleep", "600"},
                   dir.path().string(), (dir.path() / "xterm.err").string());
    const std::unique_ptr<void, std::function<void(void*)>> ends(nullptr, [xterm](void*) {
        kill(xterm, SIGTERM);
        e2e::WaitFor(xterm, 10000);
    });
    XFixture fixture({});
    std::istringstream adopted(fixture.Command("adopt " + Hex("qx-xterm") + " 20000", 30000));
    std::string word;
    std::size_t index = 0;
    long step_x = 0, step_y = 0;
    adopted >> word >> index >> step_x >> step_y;
    ASSERT_EQ(word, "adopted") << "no xterm came up";
    for (const int percentage : {25, -20}) {
        SCOPED_TRACE(percentage);
        const XSnapshot before = fixture.Dump();
        const Outcome run =
            RunX11Build(&fixture, "qx-xterm\n" + std::to_string(percentage) + "\n", false);
        EXPECT_EQ(run.status, 0) << run.err;
        ExpectWithinAStep(Zoomed(before.rects.at(index), percentage),
                          Settled(fixture, index, before), step_x, step_y);
        ExpectStackAndFocusKept(before, fixture.Dump());
    }
}

// Linux editors end lines with a lone LF; such a file reads as its author sees it.
TEST(X11, LfLineEndsEndLines) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    XFixture fixture({{"qx-lf target", 300, 200, 400, 300}, {"qx-lf other", 900, 200, 200, 100}});
    const XSnapshot before = fixture.Dump();
    const Outcome run = RunX11Build(&fixture, "// written with nano\nqx-lf target\n25\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 25), before.rects[1]};
    EXPECT_EQ(Await(fixture, expected).rects, expected);
}

// Something other than a regular file where the configuration belongs is a file that
// can't be opened: the run ends at once with status 0. Opening a FIFO for reading
// would otherwise wait for a writer that never comes.
TEST(X11, WhatIsNoRegularFileIsNotRead) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
    } rows[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Folder dir;
        row.make(dir.path() / "quindarvel.cfg");
        fs::copy_file(g_exe, dir.path() / "quindarvel");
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
    const XSnapshot before = fixture.Dump();
    const std::string config = "qx-check one\n25\nqx-check two\n-10\nqx-check two\n20\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    const fs::path check = fs::path(g_exe).parent_path() / "quindarvel-check";
    const e2e::CheckOutcome checked = e2e::RunCheckProgram(check, dir.path(), {"--json"}, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 25),
                                        Zoomed(Zoomed(before.rects[1], -10), 20)};
    const auto predicted = e2e::PredictedRects(checked.out);
    ASSERT_EQ(predicted.size(), 3u) << checked.out;
    EXPECT_EQ(predicted[0].second, expected[0]);
    EXPECT_EQ(predicted[2].second, expected[1]);
    EXPECT_EQ(fixture.Dump().rects, before.rects) << "the check changed a window";

    const Outcome run = RunX11Build(&fixture, config, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Await(fixture, expected).rects, expected);

    const e2e::CheckOutcome listed = e2e::RunCheckProgram(check, dir.path(), {"--windows"}, {});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("\"qx-check one\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"qx-check two\""), std::string::npos) << listed.out;
}

// X holds positions and sizes to 16 bits, so a second entry on a window grown past
// them starts from what X left: the check says the status and rectangle the run gives.
TEST(X11, TheCheckPredictsARunPastXsLimits) {
    if (std::string(std::getenv("QV_WM") ? std::getenv("QV_WM") : "") != "none") {
        GTEST_SKIP() << "a manager keeps so large a window to its own limits";
    }
    XFixture fixture({{"qx-limits", 100, 100, 800, 600}});
    const std::string config = "qx-limits\n200000\nqx-limits\n200000\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    const fs::path check = fs::path(g_exe).parent_path() / "quindarvel-check";
    const e2e::CheckOutcome checked = e2e::RunCheckProgram(check, dir.path(), {"--json"}, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
    const auto predicted = e2e::PredictedRects(checked.out);
    ASSERT_EQ(predicted.size(), 2u) << checked.out;
    const Rect held{-32768, -32768, -1, -1};
    EXPECT_EQ(predicted[1].second, held);

    const Outcome run = RunX11Build(&fixture, config, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Await(fixture, {held}).rects, std::vector<Rect>{held});
}

// --help and --version answer on standard output and anything else is a usage error,
// all three without reading the configuration beside the program or touching the
// display: the window it names stays as it was, and a run without arguments then
// zooms it, so the configuration was one that would have.
TEST(X11, ArgumentsAreAnsweredWithoutTouchingTheDesktop) {
    // Small, so that its zoom stays on the screen wherever a manager put it.
    XFixture fixture({{"qx-args target", 300, 300, 200, 150}});
    const XSnapshot before = fixture.Dump();
    const std::string config = "qx-args target\r\n50\r\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    struct Row {
        const char* argument;
        const char* out;  // a regular expression for the whole of standard output
    } rows[] = {
        {"--help", "usage: quindarvel \\[--help \\| --version\\]\n(.*\n)*"},
        {"-h", "usage: quindarvel \\[--help \\| --version\\]\n(.*\n)*"},
        {"--version", "quindarvel [0-9]+\\.[0-9]+\\.[0-9]+\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        // The check's runner runs any program copied beside the configuration.
        const e2e::CheckOutcome answered =
            e2e::RunCheckProgram(g_exe, dir.path(), {row.argument}, {});
        EXPECT_EQ(answered.status, 0);
        EXPECT_TRUE(std::regex_match(answered.out, std::regex(row.out))) << answered.out;
    }
    const e2e::CopyRun refused = e2e::RunCopy(g_exe, config, {}, {}, {"--bogus"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("usage: quindarvel [--help | --version]\n", 0), 0u) << refused.err;
    const XSnapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, before.rects);
    ExpectStackAndFocusKept(before, after);

    if (Tiling()) return;  // the manager sizes the window itself
    const Outcome run = RunX11Build(&fixture, config, false);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Rect> zoomed = {Zoomed(before.rects[0], 50)};
    EXPECT_EQ(Await(fixture, zoomed).rects, zoomed);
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

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <quindarvel> <x11_fixture> [gtest flags]\n", argv[0]);
        return 2;
    }
    g_exe = fs::absolute(argv[1]).string();
    g_fixture = fs::absolute(argv[2]).string();
    return RUN_ALL_TESTS();
}
