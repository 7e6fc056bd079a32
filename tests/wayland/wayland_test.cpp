// End-to-end tests of the Linux build under a headless Wayland compositor, run under
// sway, KWin, GNOME Shell and wayfire, each of several generations (QV_COMPOSITOR says
// which). The fixture makes GTK windows, places them through the compositor and reads
// their outer rectangles, their stacking order and the focus its own way, so the tests
// check the rectangles the rules give independently of how quindarvel reads them.
// Usage: wayland_tests <quindarvel> <quindarvel-check> <wl_fixture> [gtest flags]
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "wayland/wayland_suite.h"

namespace wayland {
namespace {

using e2e::ExpectStackAndFocusKept;
using e2e::Folder;
using e2e::Hex;
using e2e::Outcome;
using e2e::Rect;
using e2e::Snapshot;
using e2e::Suite;
using e2e::Zoomed;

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
    const long bottom = before.stack.back();
    EXPECT_EQ(fixture.Command("raise " + std::to_string(bottom)), "raised");
    before = fixture.Dump();
    ASSERT_EQ(before.stack.front(), bottom) << "the raise did not take";
    const long now_bottom = before.stack.back();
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
    e2e::ExpectABadPercentageOnLineFour(run.err);
    EXPECT_EQ(fixture.Dump().rects,
              (std::vector<Rect>{Zoomed(before.rects[0], 10), before.rects[1]}));
}

// A tiled window's size is the layout's: the run leaves it, and the layout, as they are.
TEST(Wayland, ATiledWindowIsLeftAsItIs) {
    if (!Tiles()) GTEST_SKIP() << PlacesFreely();
    Fixture fixture({TiledWin("qt-tiled"), {"qw-floating", {900, 300, 1200, 500}}});
    Tile(fixture, 0);
    const Snapshot before = fixture.Dump();
    const Outcome run = RunBuild("qt-tiled\n25\nqw-floating\n10\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const Snapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, (std::vector<Rect>{before.rects[0], Zoomed(before.rects[1], 10)}));
    ExpectStackAndFocusKept(before, after);
}

// A real terminal, grown and then shrunk by two runs. foot 1.13 takes the size it is
// given; later ones size a floating window in whole cells, and the run centres the size
// granted where the rules put it. (foot doesn't run on KWin's virtual output.)
TEST(Wayland, AFootTerminalEndsWhereTheRulesPutIt) {
    if (!Sway() && !Wayfire()) GTEST_SKIP() << "foot runs under sway and wayfire here";
    const e2e::OtherProgram foot({"foot", "-T", "qw-foot", "sleep", "600"});
    Fixture fixture({});
    ASSERT_EQ(fixture.Command("adopt " + Hex("qw-foot")), "adopted 0") << "no foot came up";
    fixture.Place(0, {100, 100, 600, 500});
    for (const int percentage : {25, -20}) {
        SCOPED_TRACE(percentage);
        const Snapshot before = fixture.Dump();
        const Outcome run = RunBuild("qw-foot\n" + std::to_string(percentage) + "\n");
        EXPECT_EQ(run.status, 0) << run.err;
        const Snapshot after = fixture.Dump();
        const Rect asked = Zoomed(before.rects[0], percentage);
        const Rect& got = after.rects[0];
        // Within a cell of any font foot uses here.
        EXPECT_LT(std::abs((got.right - got.left) - (asked.right - asked.left)), 32) << got;
        EXPECT_LT(std::abs((got.bottom - got.top) - (asked.bottom - asked.top)), 32) << got;
        EXPECT_EQ(got, CentredAt(asked, got)) << "asked " << asked;
        ExpectStackAndFocusKept(before, after);
    }
}

// A window whose program holds it to a minimum size, shrunk below it, ends at that size
// centred where the rules put it; one that got its size stays exactly where the rules
// put it. The check said the size might be bounded.
TEST(Wayland, AWindowHeldToItsMinimumEndsCentredWhereTheRulesPutIt) {
    Fixture fixture(
        {{"qw-minimum", {400, 300, 800, 600}, 240, 200}, {"qw-free", {1000, 300, 1300, 500}}});
    const Snapshot before = fixture.Dump();
    const std::string config = "qw-minimum\n-50\nqw-free\n-50\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    const e2e::CheckOutcome checked = e2e::RunCheckProgram(Suite().check, dir.path(), {}, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("centred on the size granted"), std::string::npos) << checked.out;
    const Outcome run = RunBuild(config);
    EXPECT_EQ(run.status, 0) << run.err;
    const Snapshot after = fixture.Dump();
    const Rect asked = Zoomed(before.rects[0], -50);
    const Rect& got = after.rects[0];
    EXPECT_GE(got.right - got.left, 240) << got;
    EXPECT_GE(got.bottom - got.top, 200) << got;
    EXPECT_EQ(got, CentredAt(asked, got)) << "asked " << asked;
    EXPECT_EQ(after.rects[1], Zoomed(before.rects[1], -50));
    ExpectStackAndFocusKept(before, after);
}

// The check program predicts what the run then does.
TEST(Wayland, TheCheckPredictsTheRun) {
    Fixture fixture(
        {{"qw-check one", {300, 200, 700, 500}}, {"qw-check two", {900, 200, 1101, 351}}});
    e2e::ExpectTheCheckPredictsTheRun(fixture, "qw-check one", "qw-check two");
}

// sway and wayfire leave a tiled window as the layout has it, so a later entry on it
// starts from the rectangle it has, not the one the first asked for: the check's status
// is the run's, either way, and the tiled window stays as the layout has it.
TEST(Wayland, TheCheckPredictsTheStatusWhereATiledWindowIsNotPlaced) {
    if (!Tiles()) GTEST_SKIP() << PlacesFreely();
    struct Row {
        const char* name;
        std::string config;
        int status;
        std::vector<std::optional<std::size_t>> last;  // each window's last entry, if it moves
    } rows[] = {
        {"two growths that together would leave the range stay in it, since the first "
         "doesn't take: status 0, and the floating window after them is zoomed",
         "qt-editor\n200000\nqt-editor\n200000\nqw-floating\n50\n",
         0,
         {std::nullopt, 2}},
        {"a growth after a shrink that doesn't take starts from the layout's size and leaves "
         "the range: status 1",
         "qt-editor\n-99\nqt-editor\n2000000000\n",
         1,
         {std::nullopt, std::nullopt}},
    };
    Fixture fixture({TiledWin("qt-editor"), {"qw-floating", {900, 300, 1200, 500}}});
    Tile(fixture, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        e2e::ExpectTheRunAsChecked(fixture, row.config, row.status, row.last);
    }
}

// Each state the desktop tells of is marked in the list, a full-screen window leaves
// the rest of its workspace shown, and the check predicts where the run leaves each
// window as the desktop then reports it: sway leaves a tiled one where the layout has
// it, and so does wayfire a maximized one, which it tiles on all four edges; both take
// the placement of a full-screen one as the rectangle they report (the window still
// fills the screen until it leaves full screen); KWin and GNOME Shell place a maximized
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
    Folder dir;
    const std::string listed =
        e2e::RunCheckProgram(Suite().check, dir.path(), {"--windows"}, {}).out;
    EXPECT_NE(listed.find("\"qw-state full\" [full screen]"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\"qw-state plain\" ("), std::string::npos) << listed;
    EXPECT_NE(listed.find("\"" + third + (Tiles() ? "\" [tiled]" : "\" [maximized]")),
              std::string::npos)
        << listed;

    // Shrunk, the full-screen window's size stays within what a floating window may
    // have on sway and wayfire (the screen's).
    const std::string config = "qw-state full\n-20\nqw-state plain\n20\n" + third + "\n-20\n";
    const e2e::Prediction p = e2e::ExpectTheRunAsChecked(fixture, config, 0, {0, 1, 2});
    EXPECT_NE(p.report.find("full screen"), std::string::npos) << p.report;
    ASSERT_EQ(p.rects.size(), 3u) << p.report;
    EXPECT_EQ(p.rects[0], Zoomed(p.before.rects[0], -20));
    EXPECT_EQ(p.rects[1], Zoomed(p.before.rects[1], 20));
    EXPECT_EQ(p.rects[2], Tiles() ? p.before.rects[2] : Zoomed(p.before.rects[2], -20));
    ExpectStackAndFocusKept(p.before, p.after);
}

// With the compositor out of reach (sway's or wayfire's socket, or the session bus
// gone) and no X display, the run ends with a report that says why.
TEST(Wayland, ADesktopOutOfReachIsAFailure) {
    const char* socket = Sway() ? "SWAYSOCK" : Wayfire() ? "WAYFIRE_SOCKET" : nullptr;
    const Outcome run =
        RunBuild("qw-none\r\n10\r\n", socket != nullptr ? socket : "DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(run.status, 1);
    // Under sway and wayfire the cause is named: the socket's variable.
    const std::string why =
        socket != nullptr
            ? std::string(socket) + " names no socket that " + std::getenv("QV_COMPOSITOR") +
                  " listens on \\(unix:path=/nonexistent/qv\\)"
            : "This Wayland desktop lets no program place another's windows \\(sway, KDE "
              "Plasma, GNOME and wayfire do\\)";
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("Exception EInOutError in module quindarvel at [0-9A-F]{8}\\.\n" + why +
                            ", and there is no X display to work on\\.\n")))
        << run.err;
}

TEST(Wayland, ArgumentsAreAnsweredWithoutTouchingTheDesktop) {
    Fixture fixture({{"qw-args target", {300, 200, 600, 400}}});
    e2e::ExpectArgumentsLeaveTheDesktop(fixture, "qw-args target", true);
}

// The desktop is the first of the table's that is there, or the one QUINDARVEL_DESKTOP
// names; the check's list says which it sees.
TEST(Wayland, TheDesktopIsPickedFromTheTable) {
    Fixture fixture({{"qw-pick", {300, 200, 600, 400}}});
    const Snapshot before = fixture.Dump();
    Folder dir;
    const std::string config = "qw-pick\r\n10\r\n";
    dir.Write("quindarvel.cfg", config);
    // QV_COMPOSITOR is the name QUINDARVEL_DESKTOP gives the desktop, too.
    const std::string name = std::getenv("QV_COMPOSITOR");
    const std::string title = name == "gnome" ? "GNOME" : name == "kwin" ? "KDE Plasma" : name;
    const std::string listed =
        e2e::RunCheckProgram(Suite().check, dir.path(), {"--windows"}, {}).out;
    EXPECT_EQ(listed.rfind("Top-level windows with a title on " + title + ", ", 0), 0u) << listed;
    struct Row {
        const char* name;
        std::string forced;
        int status;
        std::string err;  // standard error's second line, the report's message
    } rows[] = {
        {"a desktop forced but not there fails, and says why it isn't there", "x11", 1,
         "QUINDARVEL_DESKTOP names X11, which this session doesn't reach: No X display to work "
         "on: DISPLAY is not set."},
        {"a desktop forced that quindarvel doesn't know fails, and names those it knows", "weston",
         1,
         "QUINDARVEL_DESKTOP names no desktop quindarvel works on (weston); it takes sway, kwin, "
         "gnome, wayfire, x11."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const e2e::CopyRun run =
            e2e::RunCopy(Suite().quindarvel, config, {{"QUINDARVEL_DESKTOP", row.forced}});
        EXPECT_EQ(run.status, row.status);
        const std::size_t second = run.err.find('\n') + 1;
        EXPECT_EQ(run.err.substr(second, run.err.find('\n', second) - second), row.err) << run.err;
        EXPECT_EQ(fixture.Dump().rects, before.rects);
    }
    const e2e::CopyRun run =
        e2e::RunCopy(Suite().quindarvel, config, {{"QUINDARVEL_DESKTOP", name}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixture.Dump().rects[0], Zoomed(before.rects[0], 10));
}

TEST(Wayland, NoConfigurationTouchesNoDesktop) {
    const Outcome run = RunBuild(std::nullopt);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace wayland

int main(int argc, char** argv) { return e2e::RunDesktopSuite(argc, argv, "wl_fixture"); }
