// The Wayland suite's cases on what a run reaches: frames that the rules put beyond the
// desktop's work area (under its top bar or panel) and the screen's edges, and GNOME
// Shell, where the run reaches windows only through quindarvel's own extension.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "wayland/wayland_suite.h"

namespace wayland {
namespace {

using e2e::Outcome;
using e2e::Snapshot;
using e2e::Zoomed;

// A window grown past the top-left corner of the screen, and one past the bottom-right,
// land exactly where the rules put them, the parts beyond included: the desktop's work
// area holds back no frame placed for a user.
TEST(WaylandReach, FramesBeyondTheWorkAreaAndTheScreenAreExact) {
    Fixture fixture({{"qw-corner", {20, 40, 420, 340}}, {"qw-far", {1300, 800, 1560, 960}}});
    const Snapshot before = fixture.Dump();
    const Outcome run = RunBuild("qw-corner\n50\nqw-far\n100\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const Snapshot after = fixture.Dump();
    const Rect corner = Zoomed(before.rects[0], 50), far = Zoomed(before.rects[1], 100);
    ASSERT_LT(corner.left, 0);
    ASSERT_LT(corner.top, 0);
    ASSERT_GT(far.right, 1600);
    ASSERT_GT(far.bottom, 1000);
    EXPECT_EQ(after.rects, (std::vector<Rect>{corner, far}));
    e2e::ExpectStackAndFocusKept(before, after);
}

// A maximized window grown leaves that state and lands exactly where the rules put it,
// its top above the screen's: the work area it filled holds it back no more than any
// other window.
TEST(WaylandReach, AMaximizedWindowGrownLandsBeyondTheScreen) {
    if (Sway()) GTEST_SKIP() << "sway maximizes no floating window";
    if (Wayfire()) GTEST_SKIP() << "wayfire tiles a maximized window, which a run leaves as it is";
    Fixture fixture({{"qw-grown max", {300, 300, 700, 600}}});
    ASSERT_EQ(fixture.Command("maximize 0"), "maximized");
    const Snapshot before = fixture.Dump();
    const Outcome run = RunBuild("qw-grown max\n25\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const Rect grown = Zoomed(before.rects[0], 25);
    ASSERT_LT(grown.top, 0) << before.rects[0];
    EXPECT_EQ(fixture.Dump().rects[0], grown) << "maximized at " << before.rects[0];
}

// Switches quindarvel's extension on or off in the running Shell, as
// `gnome-extensions enable|disable` does.
bool SwitchExtension(const char* method) {
    const std::string command =
        std::string(
            "gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell "
            "--method org.gnome.Shell.Extensions.") +
        method + " quindarvel@quindarvel >/dev/null";
    return std::system(command.c_str()) == 0;
}

// With the extension disabled, a run changes nothing, ends with status 1 and says what
// to run, and the check says the same; enabled again, the next run zooms.
TEST(WaylandReach, WithoutItsExtensionGnomeSaysWhatToRun) {
    if (!Gnome()) GTEST_SKIP() << "only GNOME Shell needs quindarvel's extension";
    Fixture fixture({{"qw-extension", {300, 200, 600, 400}}});
    const Snapshot before = fixture.Dump();
    const std::string config = "qw-extension\n10\n";
    ASSERT_TRUE(SwitchExtension("DisableExtension"));
    const Outcome run = RunBuild(config);
    e2e::Folder dir;
    dir.Write("quindarvel.cfg", config);
    const e2e::CheckOutcome checked = e2e::RunCheckProgram(e2e::Suite().check, dir.path(), {}, {});
    ASSERT_TRUE(SwitchExtension("EnableExtension"));
    const std::string says =
        "quindarvel's GNOME Shell extension is installed but not enabled: enable it with "
        "`gnome-extensions enable quindarvel@quindarvel`";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find(says), std::string::npos) << checked.out;
    EXPECT_EQ(fixture.Dump().rects, before.rects);
    const Outcome again = RunBuild(config);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(fixture.Dump().rects[0], Zoomed(before.rects[0], 10));
}

}  // namespace
}  // namespace wayland
