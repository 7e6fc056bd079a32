// The manager watch: a connection of its own selects StructureNotify on the client and
// polls for the manager's answer, then for the frame to take a size, with a deadline.
#include "host/x11_manager_watch.h"

#include <poll.h>

#include <cstdlib>

#include "host/x11_display.h"

namespace quindarvel::x11 {
namespace {

// How long a manager that answered with a size other than the one asked for is given
// to send more: one that sizes the client first and the frame after sends a second
// notice within milliseconds.
constexpr std::chrono::milliseconds kSettled{150};

}  // namespace

ManagerWatch::~ManagerWatch() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

void ManagerWatch::Watch(xcb_window_t client) {
    if (connection_ == nullptr) connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    client_ = client;
    const std::uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(connection_, client, XCB_CW_EVENT_MASK, mask);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    gone_ = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        gone_ = gone_ || Gone(event);
        std::free(event);
    }
}

ManagerWatch::Outcome ManagerWatch::Wait(xcb_window_t frame, std::int32_t outer_width,
                                         std::int32_t outer_height, std::int32_t frame_width,
                                         std::int32_t frame_height,
                                         std::chrono::milliseconds patience) {
    if (connection_ == nullptr || xcb_connection_has_error(connection_)) {
        return Outcome::kTimedOut;
    }
    if (gone_) return Outcome::kGone;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool answered = false;
    auto last_answer = std::chrono::steady_clock::now();
    std::int32_t granted_width = 0, granted_height = 0;  // the client's, as answered
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto* notify = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                notify->window == client_) {
                answered = true;
                last_answer = std::chrono::steady_clock::now();
                granted_width = notify->width;
                granted_height = notify->height;
            }
            gone_ = gone_ || Gone(event);
            std::free(event);
        }
        if (gone_) return Outcome::kGone;
        if (answered && FrameSized(frame, outer_width, outer_height)) return Outcome::kDone;
        // The frame already fits the size the manager granted instead: that is all.
        if (answered &&
            FrameSized(frame, granted_width + frame_width, granted_height + frame_height)) {
            return Outcome::kResized;
        }
        const auto now = std::chrono::steady_clock::now();
        if (answered && now - last_answer >= kSettled) return Outcome::kResized;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) return Outcome::kTimedOut;
        // The frame may still be on its way once the answer is in: look again soon.
        pollfd fd = {xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&fd, 1, answered ? 1 : static_cast<int>(left.count()));
    }
}

// An error about the client (it was gone when watched) or its destruction.
bool ManagerWatch::Gone(const xcb_generic_event_t* event) const {
    if (event->response_type == 0) {
        return reinterpret_cast<const xcb_generic_error_t*>(event)->resource_id == client_;
    }
    return (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
           reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == client_;
}

bool ManagerWatch::FrameSized(xcb_window_t frame, std::int32_t width, std::int32_t height) {
    Owned g(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, frame), nullptr));
    return !g ||
           (g->width + 2 * g->border_width == width && g->height + 2 * g->border_width == height);
}

}  // namespace quindarvel::x11
