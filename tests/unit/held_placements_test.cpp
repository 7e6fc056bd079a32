// The placements a listed desktop holds to the end of the run: one per window, its last,
// in the order first asked for; meanwhile the window stands for the rectangle the
// desktop said the placement leaves. And where a window granted another size goes: centred where
// the rules put the centre of what was asked.
#include "host/linux/held_placements.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace quindarvel {
namespace {

TEST(HeldPlacements, EachWindowKeepsItsLastPlacementInFirstOrder) {
    HeldPlacements held;
    held.Hold({7, {10, 20, 300, 200}, {10, 20, 310, 220}});
    held.Hold({3, {0, 0, 50, 50}, {0, 0, 50, 50}});
    held.Hold({7, {-5, 8, 360, 240}, {-5, 8, 355, 248}});
    EXPECT_EQ(held.Rect(7), (WindowRect{-5, 8, 355, 248}));
    EXPECT_EQ(held.Rect(3), (WindowRect{0, 0, 50, 50}));
    EXPECT_FALSE(held.Rect(4).has_value());
    const std::vector<HeldPlacement> released = held.Release();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].window, 7u);
    EXPECT_EQ(released[0].placement.cx, 360);
    EXPECT_EQ(released[1].window, 3u);
    EXPECT_FALSE(held.Rect(7).has_value()) << "nothing is held once released";
    EXPECT_TRUE(held.Release().empty());
}

// The window stands for what its host said the placement leaves, not for what was
// asked: a size below 1 that the host raises to 1, say.
TEST(HeldPlacements, AWindowStandsForWhatItsDesktopSaid) {
    HeldPlacements held;
    held.Hold({1, {100, 50, -20, -1}, {100, 50, 101, 51}});
    EXPECT_EQ(held.Rect(1), (WindowRect{100, 50, 101, 51}));
}

// Each expected placement is worked out from the rule: the granted size, its left and
// top moved from the asked ones by half the growth halved toward zero.
TEST(HeldPlacements, AGrantedSizeIsCentredWhereTheAskedOneWas) {
    struct Row {
        const char* name;
        HeldPlacement asked;
        WindowRect granted;
        std::optional<HeldPlacement> expected;
    } rows[] = {
        {"a desktop's maximum cuts the height, top kept: the top comes down by half the cut",
         {1, {100, 50, 1014, 758}, {100, 50, 1114, 808}},
         {100, 50, 1114, 770},
         HeldPlacement{1, {100, 69, 1014, 720}, {100, 69, 1114, 789}}},
        {"a program's minimum grows it by an odd amount: the far edges take the extra pixel",
         {2, {639, 399, 243, 192}, {639, 399, 882, 591}},
         {639, 399, 909, 612},
         HeldPlacement{2, {626, 389, 270, 213}, {626, 389, 896, 602}}},
        {"granted smaller by an odd amount: the extra pixel comes off the far edges",
         {3, {10, 20, 101, 51}, {10, 20, 111, 71}},
         {10, 20, 108, 68},
         HeldPlacement{3, {11, 21, 98, 48}, {11, 21, 109, 69}}},
        {"shrunk to nothing, which the host asked as 1 x 1, and granted its minimum",
         {4, {500, 400, 0, 0}, {500, 400, 501, 401}},
         {500, 400, 588, 450},
         HeldPlacement{4, {456, 375, 88, 50}, {456, 375, 544, 425}}},
        {"a negative size asked is nothing, centred as such",
         {5, {500, 400, -20, -1}, {500, 400, 501, 401}},
         {500, 400, 588, 450},
         HeldPlacement{5, {456, 375, 88, 50}, {456, 375, 544, 425}}},
        {"past the 32-bit range the edges stop at its ends",
         {6,
          {2147483600, -2147483600, 100, 100},
          {2147483600, -2147483600, INT32_MAX, -2147483500}},
         {0, 0, 2, 300},
         HeldPlacement{6,
                       {INT32_MAX, INT32_MIN, 2, 300},
                       {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN + 300}}},
        {"the size asked, elsewhere: a window that got its size is left where it is",
         {7, {100, 100, 300, 200}, {100, 100, 400, 300}},
         {120, 90, 420, 290},
         std::nullopt},
        {"the size its desktop asked for (1 x 1 for nothing) is the size asked",
         {8, {500, 400, 0, 0}, {500, 400, 501, 401}},
         {500, 400, 501, 401},
         std::nullopt},
        {"no size at all is nothing to centre",
         {9, {100, 100, 300, 200}, {100, 100, 400, 300}},
         {100, 100, 100, 300},
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<HeldPlacement> got = CentredOnGranted(row.asked, row.granted);
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->window, row.expected->window);
        EXPECT_EQ(got->placement, row.expected->placement);
        EXPECT_EQ(got->leaves, row.expected->leaves);
    }
}

}  // namespace
}  // namespace quindarvel
