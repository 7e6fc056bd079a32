// Tests of the X11 host's manager watch on a display with no window manager, where the
// test plays the manager itself: it holds a client inside a frame window of its own,
// then answers (or doesn't) the way managers do, and the watch must read each answer
// as the outcome it stands for. Nothing here places a window through the host.
// Usage: x11_watch_tests [gtest flags], with DISPLAY set (tests/x11/with_x.sh none).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "host/linux/x11/x11_manager_watch.h"

namespace {

using quindarvel::x11::ManagerWatch;
using Outcome = ManagerWatch::Outcome;

// The frame holds the client below a title bar of 20 pixels.
constexpr std::int32_t kWidth = 200, kHeight = 130, kTitle = 20;

class Desk {
public:
    Desk() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        frame = Make(screen_->root, 100, 100, kWidth, kHeight + kTitle);
        client = Make(frame, 0, kTitle, kWidth, kHeight);
        Sync();
    }
    ~Desk() { xcb_disconnect(c_); }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    bool Connected() const { return xcb_connection_has_error(c_) == 0; }

    void Move(xcb_window_t window, std::int32_t x, std::int32_t y) {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(x),
                                        static_cast<std::uint32_t>(y)};
        xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        Sync();
    }
    void Size(xcb_window_t window, std::int32_t width, std::int32_t height) {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(width),
                                        static_cast<std::uint32_t>(height)};
        xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        Sync();
    }
    void Unmap(xcb_window_t window) {
        xcb_unmap_window(c_, window);
        Sync();
    }
    void Destroy(xcb_window_t window) {
        xcb_destroy_window(c_, window);
        Sync();
    }

    xcb_window_t frame = XCB_NONE, client = XCB_NONE;

private:
    xcb_window_t Make(xcb_window_t parent, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) {
        const xcb_window_t window = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, parent, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, 0, nullptr);
        xcb_map_window(c_, window);
        return window;
    }
    // The server has done every request so far, so the watch's connection sees their
    // events before anything it asks afterwards.
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
};

struct Case {
    const char* name;
    // The client's size the request asked for.
    std::int32_t width, height;
    // What the "manager" does once the request is out; nothing for one that ignores it.
    std::function<void(Desk&)> answer;
    Outcome expected;
};

// Long enough that no answer in the table is late on a loaded machine; the rows that
// expect no answer at all are given a short time instead.
constexpr std::chrono::milliseconds kAnswered{20000}, kUnanswered{300};

TEST(X11ManagerWatch, ReadsEachAnswerOfAManager) {
    const Case cases[] = {
        {"the client and the frame take the size asked for", 300, 200,
         [](Desk& d) {
             d.Size(d.client, 300, 200);
             d.Size(d.frame, 300, 200 + kTitle);
         },
         Outcome::kDone},
        {"a size of the manager's own, the frame fitting it", 300, 200,
         [](Desk& d) {
             d.Size(d.client, 294, 195);
             d.Size(d.frame, 294, 195 + kTitle);
         },
         Outcome::kResized},
        // A manager that moves the frame and tells the client nothing (evilwm).
        {"only the frame moves, the client keeping the size asked for", kWidth, kHeight,
         [](Desk& d) { d.Move(d.frame, 101, 101); }, Outcome::kDone},
        {"the client is destroyed", 300, 200, [](Desk& d) { d.Destroy(d.client); }, Outcome::kGone},
        {"the client is withdrawn", 300, 200, [](Desk& d) { d.Unmap(d.client); }, Outcome::kGone},
        {"the frame is unmapped", 300, 200, [](Desk& d) { d.Unmap(d.frame); }, Outcome::kGone},
        {"the frame is destroyed", 300, 200, [](Desk& d) { d.Destroy(d.frame); }, Outcome::kGone},
        {"no answer", 300, 200, nullptr, Outcome::kTimedOut},
        // A move alone is no answer to a request for another size.
        {"only the frame moves, the client keeping another size", 300, 200,
         [](Desk& d) { d.Move(d.frame, 101, 101); }, Outcome::kTimedOut},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Desk desk;
        ASSERT_TRUE(desk.Connected());
        ManagerWatch watch;
        watch.Watch(desk.client, desk.frame);
        if (row.answer) row.answer(desk);
        const auto patience = row.expected == Outcome::kTimedOut ? kUnanswered : kAnswered;
        EXPECT_EQ(watch.Wait(row.width, row.height + kTitle, 0, kTitle, patience), row.expected);
    }
}

// A window that was gone before the watch began is gone at once, whichever of the two
// it was.
TEST(X11ManagerWatch, AWindowGoneBeforeTheWatchIsGone) {
    const struct {
        const char* name;
        bool frame;
    } cases[] = {{"the client", false}, {"the frame", true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Desk desk;
        ASSERT_TRUE(desk.Connected());
        desk.Destroy(row.frame ? desk.frame : desk.client);
        ManagerWatch watch;
        watch.Watch(desk.client, desk.frame);
        EXPECT_EQ(watch.Wait(300, 200 + kTitle, 0, kTitle, kAnswered), Outcome::kGone);
    }
}

// The watch of one placement after another: what the first window does after its own
// wait doesn't end the wait for the second.
TEST(X11ManagerWatch, TheLastWatchedWindowNoLongerCounts) {
    Desk first, second;
    ASSERT_TRUE(first.Connected() && second.Connected());
    ManagerWatch watch;
    watch.Watch(first.client, first.frame);
    first.Size(first.client, 300, 200);
    first.Size(first.frame, 300, 200 + kTitle);
    ASSERT_EQ(watch.Wait(300, 200 + kTitle, 0, kTitle, kAnswered), Outcome::kDone);
    watch.Watch(second.client, second.frame);
    first.Destroy(first.frame);
    EXPECT_EQ(watch.Wait(300, 200 + kTitle, 0, kTitle, kUnanswered), Outcome::kTimedOut);
}

}  // namespace
