// What the X11 host asks X for: the sizes a program states in WM_NORMAL_HINTS, the size
// a manager honouring them grants, and the request that gives a window that size
// centred where the rules put it, all within X's 16 bits.
#include "host/linux/x11/x11_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quindarvel::x11 {
namespace {

// These are ICCCM's flag bits for PMinSize, PMaxSize, PResizeInc and PBaseSize; the cases set no
// other flags.
constexpr std::uint32_t kMin = 16, kMax = 32, kInc = 64, kBase = 256;

// A WM_NORMAL_HINTS value of ICCCM's 18 items.
std::vector<std::uint32_t> Hints(std::uint32_t flags, std::uint32_t min_w, std::uint32_t min_h,
                                 std::uint32_t max_w, std::uint32_t max_h, std::uint32_t inc_w,
                                 std::uint32_t inc_h, std::uint32_t base_w, std::uint32_t base_h) {
    // Item 0 is the flags, 1 to 4 the obsolete position and size, and 5 to 10 the minimum, maximum
    // and increment. Items 11 to 14 are the aspects, 15 and 16 the base, and 17 the gravity; only
    // the items passed in are non-zero.
    return {flags, 0,     0, 0, 0, min_w, min_h,  max_w,  max_h,
            inc_w, inc_h, 0, 0, 0, 0,     base_w, base_h, 0};
}

TEST(X11Request, TheHintsAreReadAsTheirFlagsSay) {
    struct Row {
        const char* name;
        std::vector<std::uint32_t> values;
        // The expected fields come in the order minimum, maximum, base, increment, as the terminal
        // row shows with base (4, 4) before steps (7, 13).
        SizeHints hints;
    } rows[] = {
        {"no flags, nothing stated", Hints(0, 300, 200, 900, 700, 7, 13, 4, 4), {}},
        {"a minimum", Hints(kMin, 300, 200, 0, 0, 0, 0, 0, 0), {300, 200}},
        {"a terminal's cells over a base",
         Hints(kMin | kInc | kBase, 11, 17, 0, 0, 7, 13, 4, 4),
         {11, 17, 0, 0, 4, 4, 7, 13}},
        {"a maximum", Hints(kMax, 0, 0, 640, 480, 0, 0, 0, 0), {0, 0, 640, 480}},
        {"values past 16 bits are held to them, and negative ones are none",
         Hints(kMin | kMax, 0xFFFFFFFFu, 70000, 0x80000000u, 5, 0, 0, 0, 0),
         {0, 32767, 0, 5}},
        {"the older form of 15 items has no base size",
         std::vector<std::uint32_t>{kMin | kBase, 0, 0, 0, 0, 30, 20, 0, 0, 0, 0, 0, 0, 0, 0},
         {30, 20}},
        {"too short to hold the sizes", std::vector<std::uint32_t>{kMin, 0, 0, 0, 0, 30}, {}},
    };
    // A value read as negative counts as none, and a larger one is held to 32767, so 70000 becomes
    // 32767. The 15-item form has no base, and six items end before the minimum's height, so
    // nothing is read.
    for (const Row& row : rows) {
        EXPECT_EQ(ReadSizeHints(row.values.data(), row.values.size()), row.hints) << row.name;
    }
    // A null value of length zero reads as no hints.
    EXPECT_EQ(ReadSizeHints(nullptr, 0), SizeHints{});
}

TEST(X11Request, AManagerHonouringTheHintsGrantsTheseSizes) {
    struct Row {
        const char* name;
        SizeHints hints;
        ClientSize asked, granted;
    } rows[] = {
        {"no hints: as asked", {}, {201, 99}, {201, 99}},
        {"below the minimum: the minimum", {300, 200}, {100, 250}, {300, 250}},
        {"above the maximum: the maximum", {0, 0, 640, 480}, {1000, 400}, {640, 400}},
        {"a maximum below the minimum gives way to it", {300, 200, 100, 100}, {50, 50}, {300, 200}},
        {"steps over a base: the part of a step left over is dropped",
         {0, 0, 0, 0, 4, 4, 7, 13},
         {4 + 7 * 10 + 6, 4 + 13 * 5 + 12},
         {4 + 7 * 10, 4 + 13 * 5}},
        {"steps over the minimum where no base is stated",
         {10, 10, 0, 0, 0, 0, 5, 5},
         {24, 10},
         {20, 10}},
        {"the base stands for the minimum where none is stated, and not less",
         {0, 0, 0, 0, 4, 4, 7, 13},
         {1, 1},
         {4, 4}},
        {"rounding down never goes below the minimum",
         {12, 30, 0, 0, 4, 4, 7, 13},
         {13, 31},
         {18, 30}},
        {"steps never pass 32767", {0, 0, 0, 0, 0, 0, 32767, 1}, {32767, 32767}, {32767, 32767}},
    };
    for (const Row& row : rows) {
        // In the rounding row, width 13 is 9 past the base of 4. One step of 7 gives 11, below the
        // minimum of 12, so two steps make 18. Height 31 is 27 past 4, and two steps of 13 give
        // 30, which meets the minimum.
        EXPECT_EQ(GrantedClientSize(row.hints, row.asked), row.granted) << row.name;
    }
}

TEST(X11Request, AWindowGrantedAnotherSizeIsCentredWhereTheRulesPutIt) {
    struct Row {
        const char* name;
        // Decorations are the frame's total extra width and height: 10 and 30 turn a 410 by 330
        // rectangle into a 400 by 300 client.
        Decorations deco;
        SizeHints hints;
        // The rules' outer rectangle is given as left, top, width, height; the request describes
        // the client area, and the expected outer is left, top, right, bottom.
        std::int32_t x, y, cx, cy;
        XRequest request;
        WindowRect outer;
    } rows[] = {
        {"no hints: the rules' rectangle less the frame",
         {10, 30},
         {},
         95,
         45,
         410,
         330,
         {95, 45, 400, 300},
         {95, 45, 505, 375}},
        {"held to a minimum of 300 x 200: grown about the centre asked for, the odd pixel "
         "to the right and bottom",
         {2, 22},
         {300, 200},
         385,
         270,
         201,
         162,
         {335, 240, 300, 200},
         {335, 240, 637, 462}},
        {"held to a maximum: shrunk about the centre",
         {0, 0},
         {0, 0, 100, 100},
         0,
         0,
         301,
         200,
         {100, 50, 100, 100},
         {100, 50, 200, 150}},
        {"-100 % asks for a pixel, and the minimum is centred on where it was",
         {0, 0},
         {50, 40},
         500,
         400,
         0,
         0,
         {475, 380, 50, 40},
         {475, 380, 525, 420}},
        {"a size past 16 bits is held to them first",
         {0, 0},
         {},
         0,
         0,
         2000000000,
         70000,
         {0, 0, 32767, 32767},
         {0, 0, 32767, 32767}},
        {"centring past X's positions stops at their ends",
         {0, 0},
         {1001, 0, 0, 10},
         -32768,
         32767,
         1,
         60000,
         {-32768, 32767, 1001, 10},
         {-32768, 32767, -31767, 32777}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // In the minimum row the client asked for is 199 by 140, grown to 300 by 200. Being 101
        // wider puts 50 on the left, so left is 385 - 50 = 335; being 60 taller gives a top of 270
        // - 30 = 240.
        const XRequest r = RequestFor(row.deco, row.hints, {row.x, row.y, row.cx, row.cy});
        EXPECT_EQ(r, row.request) << r.left << " " << r.top << " " << r.width << " " << r.height;
        // The outer rectangle is not held to 16 bits, so the last row's bottom of 32777 passes
        // 32767 while left and top stop at X's ends.
        EXPECT_EQ(OuterAfter(row.deco, r), row.outer);
    }
}

}  // namespace
}  // namespace quindarvel::x11
