// The manager learning's rules. A placement that lands off is corrected once: a second
// miss still teaches the offset, for the next placement, but isn't chased, since a
// manager that moves its mark each time would otherwise be asked for ever.
#include "host/linux/x11/x11_manager_learning.h"

#include <algorithm>

#include "host/linux/x11/x11_request.h"

namespace quindarvel::x11 {
namespace {

constexpr std::int64_t kMaxOffset = 65535;

// The offset moved by how far the frame missed. A landing is held to ±2^40 first (a
// reading is 16-bit positions less a manager's extents, far inside that), so the sum
// can't overflow whatever it is handed.
std::int64_t Corrected(std::int64_t offset, std::int32_t wanted, std::int64_t landed) {
    const std::int64_t held =
        std::clamp<std::int64_t>(landed, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
    return std::clamp(offset + (wanted - held), -kMaxOffset, kMaxOffset);
}

}  // namespace

void ManagerLearning::Begin(bool manager_lists_moveresize) {
    lists_moveresize_ = manager_lists_moveresize;
    corrections_ = 0;
}

ManagerLearning::Ask ManagerLearning::Request(std::int32_t x, std::int32_t y) const {
    Ask ask;
    ask.way = UsesMoveResize() ? Way::kMoveResize : Way::kConfigure;
    ask.x = XPosition(x + offset_x_);
    ask.y = XPosition(y + offset_y_);
    ask.watched = !slow_manager_;
    if (ask.watched) {
        const bool confident = ask.way == Way::kMoveResize || offset_confirmed_;
        ask.patience = std::chrono::milliseconds(confident ? 1000 : 5000);
    }
    return ask;
}

ManagerLearning::Next ManagerLearning::TimedOut() {
    if (UsesMoveResize()) {
        // Ignored, or not done in a second: ask the other way, afresh, which doesn't
        // count as a correction.
        moveresize_ignored_ = true;
        return Next::kAskAgain;
    }
    slow_manager_ = true;
    return Next::kStop;
}

ManagerLearning::Next ManagerLearning::Landed(std::int32_t x, std::int32_t y, std::int64_t landed_x,
                                              std::int64_t landed_y) {
    if (landed_x == x && landed_y == y) {
        offset_confirmed_ = true;
        return Next::kStop;
    }
    offset_x_ = Corrected(offset_x_, x, landed_x);
    offset_y_ = Corrected(offset_y_, y, landed_y);
    return ++corrections_ < 2 ? Next::kAskAgain : Next::kStop;
}

}  // namespace quindarvel::x11
