// The manager watch: a connection of its own selects StructureNotify on the client and
// its frame, and polls for the manager's answer, then for the frame to take a size,
// with a deadline; the client or the frame going away ends the wait at once.
#include "host/linux/x11/x11_manager_watch.h"

#include <poll.h>

#include <cstdlib>

#include "host/linux/x11/x11_display.h"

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

void ManagerWatch::Select(xcb_window_t window, std::uint32_t mask) {
    const std::uint32_t values[] = {mask};
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, values);
}

void ManagerWatch::Watch(xcb_window_t client, xcb_window_t frame) {
    if (connection_ == nullptr) connection_ = Connect(nullptr);
    if (xcb_connection_has_error(connection_)) return;
    // The windows of the last watch stop reporting, so that a run's events don't pile
    // up here: under windows that come and go, each wait would wake for them.
    for (xcb_window_t old : {client_, frame_}) {
        if (old != XCB_NONE && old != client && old != frame) Select(old, 0);
    }
    client_ = client;
    frame_ = frame;
    Select(client, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (frame != client) Select(frame, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    std::free(Await<xcb_get_input_focus_reply_t>(connection_, xcb_get_input_focus(connection_)));
    gone_ = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        gone_ = gone_ || Gone(event);
        std::free(event);
    }
}

ManagerWatch::Outcome ManagerWatch::Wait(std::int32_t outer_width, std::int32_t outer_height,
                                         std::int32_t frame_width, std::int32_t frame_height,
                                         std::chrono::milliseconds patience) {
    if (connection_ == nullptr || xcb_connection_has_error(connection_)) {
        return Outcome::kTimedOut;
    }
    if (gone_) return Outcome::kGone;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool answered = false;
    // The frame moved or was sized, and now has the outer size asked for: a manager
    // that only moves a window (evilwm) may send its client nothing, though ICCCM would
    // have it send a synthetic notice.
    bool frame_as_asked = false;
    auto last_answer = std::chrono::steady_clock::now();
    std::int32_t granted_width = 0, granted_height = 0;  // the client's, as answered
    const auto take = [&](xcb_generic_event_t* event) {
        const auto* notify = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            if (notify->window == client_) {
                answered = true;
                last_answer = std::chrono::steady_clock::now();
                granted_width = notify->width;
                granted_height = notify->height;
            } else if (notify->window == frame_) {
                const std::int32_t border = 2 * notify->border_width;
                frame_as_asked = notify->width + border == outer_width &&
                                 notify->height + border == outer_height;
            }
        }
        gone_ = gone_ || Gone(event);
        std::free(event);
    };
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) take(event);
        if (gone_) return Outcome::kGone;
        if (answered && Sized(frame_, outer_width, outer_height, true)) return Outcome::kDone;
        // Only moved: the client kept the size asked for.
        if (frame_as_asked && !answered &&
            Sized(client_, outer_width - frame_width, outer_height - frame_height, false)) {
            return Outcome::kDone;
        }
        frame_as_asked = false;
        // The frame already fits the size the manager granted instead: that is all.
        if (answered &&
            Sized(frame_, granted_width + frame_width, granted_height + frame_height, true)) {
            return Outcome::kResized;
        }
        const auto now = std::chrono::steady_clock::now();
        if (answered && now - last_answer >= kSettled) return Outcome::kResized;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) return Outcome::kTimedOut;
        // Events that came in with the replies above wait in XCB's queue, where a poll
        // of the socket wouldn't see them.
        if (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
            take(event);
            continue;
        }
        // The frame may still be on its way once the answer is in: look again soon.
        pollfd fd = {xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&fd, 1, answered ? 1 : static_cast<int>(left.count()));
    }
}

// An error about the client or its frame (gone when watched), or either being unmapped
// or destroyed: a withdrawn or vanished window won't take the placement, and the
// manager owes it no answer.
bool ManagerWatch::Gone(const xcb_generic_event_t* event) const {
    const auto ours = [this](xcb_window_t window) { return window == client_ || window == frame_; };
    switch (event->response_type & 0x7f) {
        case 0:
            return ours(reinterpret_cast<const xcb_generic_error_t*>(event)->resource_id);
        case XCB_DESTROY_NOTIFY:
            return ours(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        case XCB_UNMAP_NOTIFY:
            return ours(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
        default:
            return false;
    }
}

// Whether the window, with its border or without, measures width x height; true for
// one gone.
bool ManagerWatch::Sized(xcb_window_t window, std::int32_t width, std::int32_t height,
                         bool with_border) {
    Owned g(Await<xcb_get_geometry_reply_t>(connection_, xcb_get_geometry(connection_, window)));
    if (!g) return true;
    const std::int32_t border = with_border ? 2 * g->border_width : 0;
    return g->width + border == width && g->height + border == height;
}

}  // namespace quindarvel::x11
