// What placing windows teaches the X11 desktop about the running window manager over a
// run, and the decisions drawn from it: which kind of request to make, where to ask
// for a frame's corner, whether and how long to wait for the manager, and whether a
// placement is asked for once more. Plain numbers in, decisions out: the requests, the
// watching and the reading of where a frame landed are the placement's (x11_placement).
#pragma once

#include <chrono>
#include <cstdint>

namespace quindarvel::x11 {

class ManagerLearning {
public:
    // An EWMH move-resize request (_NET_MOVERESIZE_WINDOW) or an ICCCM configure request.
    enum class Way { kMoveResize, kConfigure };

    // One request for a placement.
    struct Ask {
        Way way = Way::kConfigure;
        // Where the frame's outer corner is asked for: the corner wanted, corrected by
        // the offset learnt so far, held to X's 16 bits.
        std::int32_t x = 0, y = 0;
        // Whether the manager is watched doing it, and for how long at most; a slow
        // manager is not watched, and does the request in its own time.
        bool watched = false;
        std::chrono::milliseconds patience{0};
        friend bool operator==(const Ask&, const Ask&) = default;
    };

    enum class Next { kStop, kAskAgain };

    // Starts a placement; manager_lists_moveresize says whether the manager lists
    // EWMH move-resize requests among what it supports.
    void Begin(bool manager_lists_moveresize);

    // The next request of the placement that puts the frame's outer corner at (x, y),
    // a position X can hold (16 bits).
    Ask Request(std::int32_t x, std::int32_t y) const;

    // The watched request was not done in time.
    Next TimedOut();

    // The watched request was done, and the frame's outer corner landed at
    // (landed_x, landed_y) for the corner wanted at (x, y).
    Next Landed(std::int32_t x, std::int32_t y, std::int64_t landed_x, std::int64_t landed_y);

private:
    bool UsesMoveResize() const { return lists_moveresize_ && !moveresize_ignored_; }

    bool lists_moveresize_ = false;
    int corrections_ = 0;  // of the placement begun last
    // Where a manager put a frame, for a requested position, differs from that position
    // by an offset of its own (its border, the title bar, the client's gravity); the
    // offset of the last placement is the first guess for the next. Held to ±65535:
    // positions wanted and asked are 16-bit, so a larger offset asks for what that
    // would, and the sums can't overflow.
    std::int64_t offset_x_ = 0, offset_y_ = 0;
    // Until a placement has landed exactly, the manager is given up to five seconds to
    // do a configure request, so that its offset is learnt even when it is slow; after
    // that, and for move-resize requests, up to a second. A manager that once took
    // longer over a configure request (openbox with a thousand windows takes most of a
    // second) is not waited on again in the run: its requests are made, and it does
    // them in its own time, with the offset learnt so far.
    bool offset_confirmed_ = false;
    bool slow_manager_ = false;
    // Whether the manager ignored an EWMH move-resize request (icewm and fluxbox do):
    // from then on the run asks it with configure requests, which every manager takes
    // but some (openbox with many windows) take far longer over.
    bool moveresize_ignored_ = false;
};

}  // namespace quindarvel::x11
