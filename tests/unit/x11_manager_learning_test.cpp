// The X11 host's manager learning, apart from any display: each case is a run's
// placements, each step a request the learning should make and what the manager then
// did with it. A placement ends where its last step does.
#include "host/linux/x11/x11_manager_learning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

namespace quindarvel::x11 {

// Google Test finds this printer by argument-dependent lookup in Ask's namespace, so a failing
// ASSERT_EQ on a request shows its way, corner and patience instead of raw bytes.
void PrintTo(const ManagerLearning::Ask& ask, std::ostream* out) {
    *out << (ask.way == ManagerLearning::Way::kMoveResize ? "move-resize" : "configure") << " ("
         << ask.x << ", " << ask.y << ")";
    if (ask.watched) *out << " watched " << ask.patience.count() << " ms";
}

namespace {

using Ask = ManagerLearning::Ask;
using Way = ManagerLearning::Way;
using Next = ManagerLearning::Next;

// These build the expected request in the order way, x, y, watched, patience, with the wait given
// in milliseconds.
Ask MoveResize(std::int32_t x, std::int32_t y, int ms) {
    return {Way::kMoveResize, x, y, true, std::chrono::milliseconds(ms)};
}
Ask Configure(std::int32_t x, std::int32_t y, int ms) {
    return {Way::kConfigure, x, y, true, std::chrono::milliseconds(ms)};
}
// An unwatched request is a configure with no patience: nothing is waited for, and the loop ends
// the placement after it.
Ask Unwatched(std::int32_t x, std::int32_t y) { return {Way::kConfigure, x, y, false, {}}; }

// What the manager did with a request: nothing seen (unwatched), not done in time, or
// done, with the frame's outer corner landing at (x, y).
struct Reply {
    enum Kind { kUnwatched, kTimedOut, kLanded } kind = kUnwatched;
    // These are 64-bit so that a landing can lie far outside X's 16-bit positions, as the kFar
    // cases need.
    std::int64_t x = 0, y = 0;
};
constexpr Reply kUnwatched{Reply::kUnwatched};
constexpr Reply kTimedOut{Reply::kTimedOut};
Reply Landed(std::int64_t x, std::int64_t y) { return {Reply::kLanded, x, y}; }

struct Step {
    Ask ask;
    Reply reply;
};

// The wanted corner stays fixed while the learning adjusts its requests; the last step must answer
// kStop and every earlier one kAskAgain.
struct Placed {
    std::int32_t x, y;  // the outer corner wanted
    std::vector<Step> steps;
};

struct Case {
    const char* name;
    // When this is true, placements open with a move-resize until one times out; after that they
    // use configure requests.
    bool lists_moveresize;
    std::vector<Placed> placements;
};

// The extremes of int64 push the learnt offset as far as it can go in each direction.
constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kFarBack = std::numeric_limits<std::int64_t>::min();

TEST(ManagerLearning, Runs) {
    // In the title-bar case, landing at (104, 121) for a wanted (100, 100) gives an offset of (4,
    // 21). The correction asks for (96, 79), and the next placement at (300, 200) asks for (296,
    // 179). Once a landing hits the wanted corner, patience drops from 5000 to 1000 ms.
    const Case cases[] = {
        {"twm's border: the frame lands a border's width down and right, once",
         false,
         {{10,
           10,
           {{Configure(10, 10, 5000), Landed(12, 12)}, {Configure(8, 8, 5000), Landed(10, 10)}}},
          {0, 0, {{Configure(-2, -2, 1000), Landed(0, 0)}}}}},
        {"a title bar's offset, learnt and then trusted with a second's patience",
         false,
         {{100,
           100,
           {{Configure(100, 100, 5000), Landed(104, 121)},
            {Configure(96, 79, 5000), Landed(100, 100)}}},
          {300, 200, {{Configure(296, 179, 1000), Landed(300, 200)}}}}},
        {"a manager that misses twice is corrected once; the misses add up for the next",
         false,
         {{0, 0, {{Configure(0, 0, 5000), Landed(5, 5)}, {Configure(-5, -5, 5000), Landed(3, 3)}}},
          {0,
           0,
           {{Configure(-8, -8, 5000), Landed(1, 0)}, {Configure(-9, -8, 5000), Landed(0, 0)}}},
          {0, 0, {{Configure(-9, -8, 1000), Landed(0, 0)}}}}},
        {"move-resize is given a second, confirmed or not, and learns offsets too",
         true,
         {{100,
           100,
           {{MoveResize(100, 100, 1000), Landed(110, 100)},
            {MoveResize(90, 100, 1000), Landed(100, 100)}}},
          {40, 30, {{MoveResize(30, 30, 1000), Landed(40, 30)}}}}},
        {"move-resize ignored: configure requests from then on, the first not counted as a "
         "correction",
         true,
         {{100,
           100,
           {{MoveResize(100, 100, 1000), kTimedOut},
            {Configure(100, 100, 5000), Landed(103, 122)},
            {Configure(97, 78, 5000), Landed(100, 100)}}},
          {50, 60, {{Configure(47, 38, 1000), Landed(50, 60)}}}}},
        {"a slow manager is no longer watched, and keeps the offset learnt",
         false,
         {{100,
           100,
           {{Configure(100, 100, 5000), Landed(102, 120)}, {Configure(98, 80, 5000), kTimedOut}}},
          {0, 0, {{Unwatched(-2, -20), kUnwatched}}},
          {5, 5, {{Unwatched(3, -15), kUnwatched}}}}},
        {"a manager slow either way: move-resize dropped, then configure not waited on",
         true,
         {{10, 10, {{MoveResize(10, 10, 1000), kTimedOut}, {Configure(10, 10, 5000), kTimedOut}}},
          {20, 20, {{Unwatched(20, 20), kUnwatched}}}}},
        {"a confirmed manager is waited on for a second before it counts as slow",
         false,
         {{0, 0, {{Configure(0, 0, 5000), Landed(0, 0)}}},
          {7, 7, {{Configure(7, 7, 1000), kTimedOut}}},
          {8, 8, {{Unwatched(8, 8), kUnwatched}}}}},
        {"the corner asked for is held to X's 16 bits",
         false,
         {{32760,
           -32760,
           {{Configure(32760, -32760, 5000), Landed(32700, -32700)},
            {Configure(32767, -32768, 5000), Landed(32760, -32760)}}}}},
        {"a landing however far off holds the offset to what 16 bits can use",
         false,
         {{0,
           0,
           {{Configure(0, 0, 5000), Landed(kFar, kFarBack)},
            {Configure(-32768, 32767, 5000), Landed(kFar, kFarBack)}}},
          {32767, -32768, {{Configure(-32768, 32767, 5000), Landed(32767, -32768)}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One learning is reused across a case's placements, so offsets, the way chosen and
        // whether to watch carry forward. In the misses case, (5, 5) and (3, 3) add up to the (-8,
        // -8) asked next.
        ManagerLearning learning;
        for (std::size_t p = 0; p < c.placements.size(); ++p) {
            const Placed& placed = c.placements[p];
            learning.Begin(c.lists_moveresize);
            for (std::size_t s = 0; s < placed.steps.size(); ++s) {
                SCOPED_TRACE(testing::Message() << "placement " << p << ", request " << s);
                const Step& step = placed.steps[s];
                // ASSERT_EQ returns from the whole test on a wrong request, so the rest of this
                // case and all later cases are skipped.
                ASSERT_EQ(learning.Request(placed.x, placed.y), step.ask);
                Next next = Next::kStop;  // an unwatched request ends the placement
                if (step.reply.kind == Reply::kTimedOut) next = learning.TimedOut();
                if (step.reply.kind == Reply::kLanded) {
                    // The difference between landing and wanted corner feeds the offset, held so
                    // that for a wanted (32767, -32768) the kFar case still asks (-32768, 32767).
                    next = learning.Landed(placed.x, placed.y, step.reply.x, step.reply.y);
                }
                // A timed-out move-resize asks again with a configure, while a timed-out or landed
                // correction and an unwatched request all stop.
                EXPECT_EQ(next, s + 1 == placed.steps.size() ? Next::kStop : Next::kAskAgain);
            }
        }
    }
}

}  // namespace
}  // namespace quindarvel::x11
