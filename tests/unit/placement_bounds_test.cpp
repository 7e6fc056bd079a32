// What each Linux desktop is sent for a placement, and so what the placement leaves:
// the rules' rectangle held to the desktop's bounds, stated once per desktop. Never less
// than a pixel (-100 % asks for one), never more than an Xwayland window holds, no edge
// beyond 32 bits; GNOME's extension refuses coordinates far past any screen, and X
// holds positions to 16 bits.
#include <gtest/gtest.h>

#include <climits>

#include "host/linux/desktop_types.h"
#include "host/linux/gnome/gnome_extension.h"
#include "host/linux/x11/x11_request.h"

namespace quindarvel {
namespace {

TEST(PlacementBounds, EachDesktopIsSentAndLeftWithinItsOwn) {
    constexpr PlacementBounds kAnyDesktop{};
    struct Row {
        const char* name;
        PlacementBounds bounds;
        Placement asked;
        WindowRect leaves;
    } rows[] = {
        {"an ordinary frame", kAnyDesktop, {-40, 12, 781, 625}, {-40, 12, 741, 637}},
        {"-100 % leaves a pixel, not nothing", kAnyDesktop, {500, 400, 0, 0}, {500, 400, 501, 401}},
        {"a negative size leaves a pixel",
         kAnyDesktop,
         {500, 400, -7, INT32_MIN},
         {500, 400, 501, 401}},
        {"the largest size", kAnyDesktop, {0, 0, 32767, 32767}, {0, 0, 32767, 32767}},
        {"a larger one stops there", kAnyDesktop, {0, 0, 32768, INT32_MAX}, {0, 0, 32767, 32767}},
        {"an edge past 32 bits stops at their end",
         kAnyDesktop,
         {INT32_MAX - 5, INT32_MIN, 100, 100},
         {INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MIN + 100}},
        {"GNOME: a frame within the bounds is sent as asked",
         gnome::kFrameBounds,
         {-300, 40, 800, 600},
         {-300, 40, 500, 640}},
        {"GNOME: -100 % asks for a pixel",
         gnome::kFrameBounds,
         {500, 400, 0, 0},
         {500, 400, 501, 401}},
        {"GNOME: the outermost coordinates stay",
         gnome::kFrameBounds,
         {-100000, 100000, 10, 10},
         {-100000, 100000, -99990, 100010}},
        {"GNOME: farther ones stop there",
         gnome::kFrameBounds,
         {INT32_MIN, 100001, 10, 10},
         {-100000, 100000, -99990, 100010}},
        {"GNOME: a larger size stops at the largest",
         gnome::kFrameBounds,
         {0, 0, 32768, INT32_MAX},
         {0, 0, 32767, 32767}},
        {"X: positions stop at 16 bits",
         x11::kXBounds,
         {-40000, 40000, 10, 10},
         {-32768, 32767, -32758, 32777}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RectOf(Bounded(row.asked, row.bounds)), row.leaves);
    }
}

}  // namespace
}  // namespace quindarvel
