// The placements a Wayland host holds to the end of the run: one per window, its last,
// in the order first asked for; meanwhile the window stands for the rectangle its host
// said the placement leaves.
#include "host/held_placements.h"

#include <gtest/gtest.h>

#include <vector>

namespace quindarvel {
namespace {

TEST(HeldPlacements, EachWindowKeepsItsLastPlacementInFirstOrder) {
    HeldPlacements held;
    held.Hold({7, 10, 20, 300, 200, {10, 20, 310, 220}});
    held.Hold({3, 0, 0, 50, 50, {0, 0, 50, 50}});
    held.Hold({7, -5, 8, 360, 240, {-5, 8, 355, 248}});
    EXPECT_EQ(held.Rect(7), (WindowRect{-5, 8, 355, 248}));
    EXPECT_EQ(held.Rect(3), (WindowRect{0, 0, 50, 50}));
    EXPECT_FALSE(held.Rect(4).has_value());
    const std::vector<HeldPlacement> released = held.Release();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].window, 7u);
    EXPECT_EQ(released[0].cx, 360);
    EXPECT_EQ(released[1].window, 3u);
    EXPECT_FALSE(held.Rect(7).has_value()) << "nothing is held once released";
    EXPECT_TRUE(held.Release().empty());
}

// The window stands for what its host said the placement leaves, not for what was
// asked: a size below 1 that the host raises to 1, say.
TEST(HeldPlacements, AWindowStandsForWhatItsHostSaid) {
    HeldPlacements held;
    held.Hold({1, 100, 50, -20, -1, {100, 50, 101, 51}});
    EXPECT_EQ(held.Rect(1), (WindowRect{100, 50, 101, 51}));
}

}  // namespace
}  // namespace quindarvel
