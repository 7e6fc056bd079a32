// The X11 build's end-to-end tests on windows that take sizes only in steps, as a
// terminal in character cells: the fixture's own such window, and a real xterm. A
// window manager grants the nearest size such a window takes, and the run takes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "x11/x11_suite.h"

namespace x11 {
namespace {

using e2e::Outcome;
using e2e::Zoomed;

// Waits for the window to move and then hold still for half a second (a manager may
// size a frame first and move it later, and under load well apart); its rectangle
// then.
Rect Settled(XFixture& fixture, std::size_t index, const Snapshot& before) {
    Snapshot after = fixture.Dump();
    int still = 0;
    for (int i = 0; i < 200 && still < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const Snapshot again = fixture.Dump();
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
    if (WindowManager().empty() || WindowManager() == "none") {
        GTEST_SKIP() << "with no window manager nothing holds a window to its cells";
    }
    XFixture fixture({{"qx-cells", 300, 200, 4 + 7 * 57, 4 + 13 * 23, false, true}});
    const Snapshot before = fixture.Dump();
    const Outcome run = RunX11Build(&fixture, "qx-cells\n25\n", false);
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectWithinAStep(Zoomed(before.rects[0], 25), Settled(fixture, 0, before), 7, 13);
    e2e::ExpectStackAndFocusKept(before, fixture.Dump());
}

// The same with a real terminal, grown and then shrunk by two runs: xterm sizes itself
// in cells of its font, and answers a resize by redrawing at that size.
TEST(X11, AnXtermEndsCentredWithinACell) {
    if (Tiling()) GTEST_SKIP() << kTiled;
    const e2e::OtherProgram xterm(
        {"xterm", "-T", "qx-xterm", "-geometry", "60x20+300+200", "-e", "sleep", "600"});
    XFixture fixture({});
    std::istringstream adopted(fixture.Command("adopt " + e2e::Hex("qx-xterm") + " 20000", 30000));
    std::string word;
    std::size_t index = 0;
    long step_x = 0, step_y = 0;
    adopted >> word >> index >> step_x >> step_y;
    ASSERT_EQ(word, "adopted") << "no xterm came up";
    for (const int percentage : {25, -20}) {
        SCOPED_TRACE(percentage);
        const Snapshot before = fixture.Dump();
        const Outcome run =
            RunX11Build(&fixture, "qx-xterm\n" + std::to_string(percentage) + "\n", false);
        EXPECT_EQ(run.status, 0) << run.err;
        ExpectWithinAStep(Zoomed(before.rects.at(index), percentage),
                          Settled(fixture, index, before), step_x, step_y);
        e2e::ExpectStackAndFocusKept(before, fixture.Dump());
    }
}

}  // namespace
}  // namespace x11
