// End-to-end tests of the Linux build under a headless Wayland compositor, run once
// under sway and once under KWin (QV_COMPOSITOR says which). The fixture makes GTK
// windows, places them through the compositor and reads their outer rectangles, their
// stacking order and the focus its own way, so the tests check the rectangles the
// rules give independently of how quindarvel reads them.
// Usage: wayland_tests <quindarvel> <quindarvel-check> <wl_fixture> [gtest flags]
#include <gtest/gtest.h>
#include <signal.h>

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
#include <vector>

#include "e2e/support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Folder;
using e2e::Hex;
using e2e::Rect;
using e2e::Zoomed;

std::string g_exe, g_check, g_fixture;

bool Sway() { return std::string(std::getenv("QV_COMPOSITOR")) == "sway"; }

// A window the fixture makes, and the outer rectangle it is given before the run; with
// a minimum client size of its program's own when given.
struct WlWin {
    std::string title;
    Rect at;
    int min_width = 0, min_height = 0;
};

struct Snapshot {
    std::vector<Rect> rects;
    std::vector<int> stack;  // own windows, top to bottom
    int focus = -1;
};

class Fixture {
public:
    explicit Fixture(const std::vector<WlWin>& windows)
        : client_({g_fixture}, Lines(windows), 30000) {
        for (std::size_t i = 0; i < windows.size(); ++i) Place(i, windows[i].at);
    }

    void Place(std::size_t i, const Rect& r) {
        const std::string placed =
            client_.Command("place " + std::to_string(i) + " " + std::to_string(r.left) + " " +
                                std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
                                " " + std::to_string(r.bottom - r.top),
                            30000);
        if (placed != "placed") throw std::runtime_error("the fixture did not place a window");
    }

    Snapshot Dump() {
        Snapshot s;
        for (const std::string& line : client_.Lines("dump", 30000)) {
            std::istringstream in(line);
            std::string kind;
            in >> kind;
            if (kind == "win") {
                int index = 0, id = 0;
                Rect r{};
                in >> index >> id >> r.left >> r.top >> r.right >> r.bottom;
                s.rects.push_back(r);
            } else if (kind == "stack") {
                for (int i; in >> i;) s.stack.push_back(i);
            } else if (kind == "focus") {
                in >> s.focus;
            }
        }
        return s;
    }

    std::string Command(const std::string& line) { return client_.Command(line, 30000); }

private:
    static std::vector<std::string> Lines(const std::vector<WlWin>& windows) {
        std::vector<std::string> lines;
        for (const WlWin& w : windows) {
            std::string line = "window 200 150 " + Hex(w.title);
            if (w.min_width > 0) {
                line += " " + std::to_string(w.min_width) + " " + std::to_string(w.min_height);
            }
            lines.push_back(line);
        }
        return lines;
    }

    e2e::FixtureClient client_;
};

struct Outcome {
    int status;
    std::string err;
};

// Runs a copy of quindarvel from a folder holding `config` (none when nullopt), with
// the environment variable `unreach` (when given) naming a desktop that isn't there.
Outcome RunBuild(const std::optional<std::string>& config, const char* unreach = nullptr) {
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    if (unreach != nullptr) env.emplace_back(unreach, "unix:path=/nonexistent/qv");
    const e2e::CopyRun copy = e2e::RunCopy(g_exe, config, env);
    return {copy.status, copy.err};
}

void ExpectStackAndFocusKept(const Snapshot& before, const Snapshot& after) {
    EXPECT_EQ(after.stack, before.stack);
    EXPECT_EQ(after.focus, before.focus);
}

TEST(Wayland, ZoomsWindowsExactlyAndKeepsStackAndFocus) {
    Fixture fixture({{"qw-basic target", {100, 100, 500, 400}},
                     {"qw-shrink", {700, 150, 1001, 351}},
                     {"qw-other", {100, 600, 300, 750}}});
    const Snapshot before = fixture.Dump();
    ASSERT_EQ(before.rects[0], (Rect{100, 100, 500, 400}));
    const Outcome run = RunBuild("QW-BASIC TARGET\r\n25\r\nqw-shrink\r\n-10\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const Snapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, (std::vector<Rect>{Zoomed(before.rects[0], 25),
                                              Zoomed(before.rects[1], -10), before.rects[2]}));
    ExpectStackAndFocusKept(before, after);
}

// Of several matches, the bottom-most in the stacking order, also after a window
// lower down was raised to the top before the run.
TEST(Wayland, TheBottomMostMatchIsZoomedAfterARaise) {
    Fixture fixture({{"qw-last one", {100, 100, 300, 200}},
                     {"qw-last two", {500, 100, 700, 200}},
                     {"qw-last three", {900, 100, 1100, 200}}});
    Snapshot before = fixture.Dump();
    ASSERT_EQ(before.stack.size(), 3u);
    const int bottom = before.stack.back();
    EXPECT_EQ(fixture.Command("raise " + std::to_string(bottom)), "raised");
    before = fixture.Dump();
    ASSERT_EQ(before.stack.front(), bottom) << "the raise did not take";
    const int now_bottom = before.stack.back();
    const Outcome run = RunBuild("qw-last\r\n50\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const Snapshot after = fixture.Dump();
    std::vector<Rect> expected = before.rects;
    expected[static_cast<std::size_t>(now_bottom)] =
        Zoomed(before.rects[static_cast<std::size_t>(now_bottom)], 50);
    EXPECT_EQ(after.rects, expected);
    ExpectStackAndFocusKept(before, after);
}

// Two entries on one window compound: the second starts from the rectangle the first
// gave.
TEST(Wayland, TwoEntriesOnOneWindowCompound) {
    Fixture fixture({{"qw-twice", {300, 200, 700, 500}}});
    const Snapshot before = fixture.Dump();
    const Outcome run = RunBuild("qw-twice\n20\nqw-twice\n-30\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixture.Dump().rects[0], Zoomed(Zoomed(before.rects[0], 20), -30));
}

TEST(Wayland, ABadLineEndsTheRunWithStatusOne) {
    Fixture fixture({{"qw-fail one", {100, 100, 300, 200}}, {"qw-fail two", {500, 100, 700, 200}}});
    const Snapshot before = fixture.Dump();
    const Outcome run =
        RunBuild("qw-fail one\r\n10\r\nqw-fail two\r\nabc\r\nqw-fail two\r\n10\r\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("Exception EConvertError in module quindarvel at "
                            "[0-9A-F]{8}\\.\n'abc' is not a valid integer value\\.\n"
                            // and where it lies, with the check's hint
                            "/[^\n]*/quindarvel\\.cfg:4: this line stands where a percentage "
                            "belongs: is a line missing above it\\?\n")))
        << run.err;
    EXPECT_EQ(fixture.Dump().rects,
              (std::vector<Rect>{Zoomed(before.rects[0], 10), before.rects[1]}));
}

// A tiled window's size is the layout's: the run leaves it, and the layout, as they are.
TEST(Wayland, ATiledWindowIsLeftAsItIs) {
    if (!Sway()) GTEST_SKIP() << "KWin places every window freely";
    Fixture fixture({{"qt-tiled", {0, 0, 0, 0}}, {"qw-floating", {900, 300, 1200, 500}}});
    const Snapshot before = fixture.Dump();
    const Outcome run = RunBuild("qt-tiled\n25\nqw-floating\n10\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const Snapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, (std::vector<Rect>{before.rects[0], Zoomed(before.rects[1], 10)}));
    ExpectStackAndFocusKept(before, after);
}

// A real terminal: foot takes the size it is given, so it is zoomed exactly, grown and
// then shrunk by two runs. (foot doesn't run on KWin's virtual output.)
TEST(Wayland, AFootTerminalIsZoomedExactly) {
    if (!Sway()) GTEST_SKIP() << "foot runs under sway here";
    Folder dir;
    const pid_t foot = e2e::Spawn({"foot", "-T", "qw-foot", "sleep", "600"}, dir.path().string(),
                                  (dir.path() / "foot.err").string());
    const std::unique_ptr<void, std::function<void(void*)>> ends(nullptr, [foot](void*) {
        kill(foot, SIGTERM);
        e2e::WaitFor(foot, 10000);
    });
    Fixture fixture({});
    ASSERT_EQ(fixture.Command("adopt " + Hex("qw-foot")), "adopted 0") << "no foot came up";
    fixture.Place(0, {100, 100, 600, 500});
    for (const int percentage : {25, -20}) {
        SCOPED_TRACE(percentage);
        const Snapshot before = fixture.Dump();
        const Outcome run = RunBuild("qw-foot\n" + std::to_string(percentage) + "\n");
        EXPECT_EQ(run.status, 0) << run.err;
        const Snapshot after = fixture.Dump();
        EXPECT_EQ(after.rects[0], Zoomed(before.rects[0], percentage));
        ExpectStackAndFocusKept(before, after);
    }
}

// A window whose program holds it to a minimum size, shrunk below it: the compositor
// grants the minimum, and the window ends at that size centred where the rules put the
// centre of the rectangle asked for (an odd pixel to the right or bottom), while a
// window that got its size stays exactly where the rules put it. The check said the
// size might be bounded.
TEST(Wayland, AWindowHeldToItsMinimumEndsCentredWhereTheRulesPutIt) {
    Fixture fixture(
        {{"qw-minimum", {400, 300, 800, 600}, 240, 200}, {"qw-free", {1000, 300, 1300, 500}}});
    const Snapshot before = fixture.Dump();
    const std::string config = "qw-minimum\n-50\nqw-free\n-50\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    const e2e::CheckOutcome checked = e2e::RunCheckProgram(g_check, dir.path(), {}, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("centred on the size granted"), std::string::npos) << checked.out;
    const Outcome run = RunBuild(config);
    EXPECT_EQ(run.status, 0) << run.err;
    const Snapshot after = fixture.Dump();
    const Rect asked = Zoomed(before.rects[0], -50);
    const Rect& got = after.rects[0];
    EXPECT_GE(got.right - got.left, 240) << got;
    EXPECT_GE(got.bottom - got.top, 200) << got;
    const long off_x = (got.left + got.right) - (asked.left + asked.right);
    const long off_y = (got.top + got.bottom) - (asked.top + asked.bottom);
    EXPECT_TRUE(off_x == 0 || off_x == 1) << got << " asked " << asked;
    EXPECT_TRUE(off_y == 0 || off_y == 1) << got << " asked " << asked;
    EXPECT_EQ(after.rects[1], Zoomed(before.rects[1], -50));
    ExpectStackAndFocusKept(before, after);
}

// The check program predicts what the run then does.
TEST(Wayland, TheCheckPredictsTheRun) {
    Fixture fixture(
        {{"qw-check one", {300, 200, 700, 500}}, {"qw-check two", {900, 200, 1101, 351}}});
    const Snapshot before = fixture.Dump();
    const std::string config = "qw-check one\n25\nqw-check two\n-10\nqw-check two\n20\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    const e2e::CheckOutcome checked = e2e::RunCheckProgram(g_check, dir.path(), {"--json"}, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 25),
                                        Zoomed(Zoomed(before.rects[1], -10), 20)};
    const auto predicted = e2e::PredictedRects(checked.out);
    ASSERT_EQ(predicted.size(), 3u) << checked.out;
    EXPECT_EQ(predicted[0].second, expected[0]);
    EXPECT_EQ(predicted[2].second, expected[1]);
    EXPECT_EQ(fixture.Dump().rects, before.rects) << "the check changed a window";
    const Outcome run = RunBuild(config);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixture.Dump().rects, expected);
}

// sway leaves a tiled window as the layout has it, so a later entry on it starts from
// the rectangle it has, not the one the first asked for: the check's status is the
// run's, either way.
TEST(Wayland, TheCheckPredictsTheStatusWhereATiledWindowIsNotPlaced) {
    if (!Sway()) GTEST_SKIP() << "KWin places every window freely";
    struct Row {
        const char* name;
        std::string config;
        int status;
    } rows[] = {
        {"grown out of range only if the first entry took",
         "qt-editor\n200000\nqt-editor\n200000\nqw-floating\n50\n", 0},
        {"shrunk by an entry that doesn't take, then grown out of range",
         "qt-editor\n-99\nqt-editor\n2000000000\n", 1},
    };
    Fixture fixture({{"qt-editor", {0, 0, 0, 0}}, {"qw-floating", {900, 300, 1200, 500}}});
    const Snapshot before = fixture.Dump();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Folder dir;
        dir.Write("quindarvel.cfg", row.config);
        const e2e::CheckOutcome checked = e2e::RunCheckProgram(g_check, dir.path(), {}, {});
        EXPECT_EQ(checked.status, row.status) << checked.out;
        const Outcome run = RunBuild(row.config);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_EQ(fixture.Dump().rects[0], before.rects[0]);
    }
}

// Each state the desktop tells of is marked in the list, a full-screen window leaves
// the rest of its workspace shown, and the check predicts where the run leaves each
// window as the desktop then reports it: sway leaves a tiled one where the layout has
// it, and takes the placement of a full-screen one as the rectangle it reports (the
// window still fills the screen until it leaves full screen); KWin places a maximized
// and a full-screen window as asked.
TEST(Wayland, WindowStatesAreToldAndPredicted) {
    const std::string third = Sway() ? "qt-state tiled" : "qw-state max";
    Fixture fixture({{"qw-state full", {100, 100, 400, 300}},
                     {"qw-state plain", {600, 100, 900, 300}},
                     {third, {300, 400, 700, 700}}});
    ASSERT_EQ(fixture.Command("fullscreen 0"), "fullscreen");
    if (!Sway()) {
        ASSERT_EQ(fixture.Command("maximize 2"), "maximized");
    }
    const Snapshot before = fixture.Dump();
    Folder dir;
    // Shrunk, the full-screen window's size stays within what a floating window may
    // have on sway (the screen's).
    const std::string config = "qw-state full\n-20\nqw-state plain\n20\n" + third + "\n-20\n";
    dir.Write("quindarvel.cfg", config);

    const std::string listed = e2e::RunCheckProgram(g_check, dir.path(), {"--windows"}, {}).out;
    EXPECT_NE(listed.find("\"qw-state full\" [full screen]"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\"qw-state plain\" ("), std::string::npos) << listed;
    EXPECT_NE(listed.find("\"" + third + (Sway() ? "\" [tiled]" : "\" [maximized]")),
              std::string::npos)
        << listed;

    const e2e::CheckOutcome checked = e2e::RunCheckProgram(g_check, dir.path(), {"--json"}, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("full screen"), std::string::npos) << checked.out;
    std::vector<Rect> predicted;
    for (const auto& [window, rect] : e2e::PredictedRects(checked.out)) predicted.push_back(rect);
    ASSERT_EQ(predicted.size(), 3u) << checked.out;
    EXPECT_EQ(predicted[0], Zoomed(before.rects[0], -20));
    EXPECT_EQ(predicted[1], Zoomed(before.rects[1], 20));
    EXPECT_EQ(predicted[2], Sway() ? before.rects[2] : Zoomed(before.rects[2], -20));

    const Outcome run = RunBuild(config);
    EXPECT_EQ(run.status, 0) << run.err;
    const Snapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, predicted);
    ExpectStackAndFocusKept(before, after);
}

// With the compositor out of reach (sway's socket or KWin's session bus gone) and no X
// display, the run ends with a report that says why.
TEST(Wayland, ADesktopOutOfReachIsAFailure) {
    const Outcome run =
        RunBuild("qw-none\r\n10\r\n", Sway() ? "SWAYSOCK" : "DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(run.status, 1);
    // Under sway the cause is named: its socket's variable.
    const std::string why = Sway() ? "SWAYSOCK names no socket that sway listens on "
                                     "\\(unix:path=/nonexistent/qv\\)"
                                   : "This Wayland desktop lets no program place another's "
                                     "windows \\(sway and KDE Plasma do\\)";
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("Exception EInOutError in module quindarvel at [0-9A-F]{8}\\.\n" + why +
                            ", and there is no X display to work on\\.\n")))
        << run.err;
}

// Arguments are answered without reading the configuration beside the program or
// touching the desktop: the window it names stays as it was, stacking and focus too,
// and a run without arguments then zooms it, so the configuration was one that would.
TEST(Wayland, ArgumentsAreAnsweredWithoutTouchingTheDesktop) {
    Fixture fixture({{"qw-args target", {300, 200, 600, 400}}});
    const Snapshot before = fixture.Dump();
    const std::string config = "qw-args target\r\n50\r\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    struct Row {
        const char* argument;
        int status;
        const char* out;  // a regular expression for the whole of standard output
    } rows[] = {
        {"--help", 0, "usage: quindarvel \\[--help \\| --version\\]\n(.*\n)*"},
        {"--version", 0, "quindarvel [0-9]+\\.[0-9]+\\.[0-9]+\n"},
        {"--bogus", 2, ""},  // the usage goes to standard error
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        // The check's runner runs any program copied beside the configuration.
        const e2e::CheckOutcome answered =
            e2e::RunCheckProgram(g_exe, dir.path(), {row.argument}, {});
        EXPECT_EQ(answered.status, row.status);
        EXPECT_TRUE(std::regex_match(answered.out, std::regex(row.out))) << answered.out;
    }
    const Snapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, before.rects);
    ExpectStackAndFocusKept(before, after);
    const Outcome run = RunBuild(config);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixture.Dump().rects[0], Zoomed(before.rects[0], 50));
}

// The desktop is the first of the table's that is there, or the one QUINDARVEL_DESKTOP
// names; the check's list says which it sees.
TEST(Wayland, TheDesktopIsPickedFromTheTable) {
    Fixture fixture({{"qw-pick", {300, 200, 600, 400}}});
    const Snapshot before = fixture.Dump();
    Folder dir;
    const std::string config = "qw-pick\r\n10\r\n";
    dir.Write("quindarvel.cfg", config);
    const std::string title = Sway() ? "sway" : "KDE Plasma";
    const std::string listed = e2e::RunCheckProgram(g_check, dir.path(), {"--windows"}, {}).out;
    EXPECT_EQ(listed.rfind("Top-level windows with a title on " + title + ", ", 0), 0u) << listed;
    struct Row {
        const char* name;
        std::string forced;
        int status;
        std::string err;  // standard error's second line, the report's message
    } rows[] = {
        {"another desktop, not there", "x11", 1,
         "QUINDARVEL_DESKTOP names X11, which this session doesn't reach: No X display to work "
         "on: DISPLAY is not set."},
        {"a desktop quindarvel doesn't know", "gnome", 1,
         "QUINDARVEL_DESKTOP names no desktop quindarvel works on (gnome); it takes sway, kwin, "
         "x11."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const e2e::CopyRun run = e2e::RunCopy(g_exe, config, {{"QUINDARVEL_DESKTOP", row.forced}});
        EXPECT_EQ(run.status, row.status);
        const std::size_t second = run.err.find('\n') + 1;
        EXPECT_EQ(run.err.substr(second, run.err.find('\n', second) - second), row.err) << run.err;
        EXPECT_EQ(fixture.Dump().rects, before.rects);
    }
    const e2e::CopyRun run =
        e2e::RunCopy(g_exe, config, {{"QUINDARVEL_DESKTOP", Sway() ? "sway" : "kwin"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixture.Dump().rects[0], Zoomed(before.rects[0], 10));
}

TEST(Wayland, NoConfigurationTouchesNoDesktop) {
    const Outcome run = RunBuild(std::nullopt);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <quindarvel> <quindarvel-check> <wl_fixture>\n", argv[0]);
        return 2;
    }
    g_exe = fs::absolute(argv[1]).string();
    g_check = fs::absolute(argv[2]).string();
    g_fixture = fs::absolute(argv[3]).string();
    return RUN_ALL_TESTS();
}
