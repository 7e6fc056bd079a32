// The X11 host's top-level windows and their titles. Windows come in the Windows
// order, top of the stack first: the EWMH client list read from its end, or, with no
// EWMH window manager, the root's children (the ICCCM client below a frame). Requests
// are pipelined: every title of an enumeration is asked for before any reply is read,
// so the round trips of an entry don't grow with the number of windows, and titles
// are kept across entries while the server reports them unchanged. Windows that
// vanish mid-run are skipped.
#include "host/x11_windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/window_operations.h"
#include "host/x11_display.h"

namespace quindarvel {
namespace x11 {
namespace {

// What the enumeration knows of the desktop, for the rest of the run.
struct Desktop {
    // Titles known to be current: every window in here is watched for changes of its
    // name properties and for its destruction, and an event drops it from here.
    std::unordered_map<xcb_window_t, std::string> titles;
    // Windows of this enumeration that were gone when their title was asked for.
    std::unordered_map<xcb_window_t, std::string> gone;
    // The frame that holds each client, where a window manager without EWMH framed it.
    std::unordered_map<xcb_window_t, xcb_window_t> frames;
} desktop;

// Top to bottom: the window manager's stacking list read from its end.
bool ClientsTopDown(Display& d, std::vector<xcb_window_t>& order) {
    auto cookie = AskProperty(d, d.root, d.atoms[kClientListStacking], XCB_ATOM_WINDOW, 1u << 24);
    Owned reply(xcb_get_property_reply(d.connection, cookie, nullptr));
    if (!reply || reply->type == XCB_NONE) return false;
    order = PropertyWindows(reply.reply);
    std::reverse(order.begin(), order.end());
    return true;
}

// Top to bottom with no EWMH window manager: the root's children that aren't
// override-redirect, each replaced by the ICCCM client (the window with WM_STATE)
// found below it when it is a frame.
std::vector<xcb_window_t> TreeTopDown(Display& d) {
    Owned tree(xcb_query_tree_reply(d.connection, xcb_query_tree(d.connection, d.root), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    const int count = xcb_query_tree_children_length(tree.reply);
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_property_cookie_t> states;
    std::vector<xcb_query_tree_cookie_t> below;
    for (int i = 0; i < count; ++i) {
        attributes.push_back(xcb_get_window_attributes(d.connection, children[i]));
        states.push_back(
            AskProperty(d, children[i], d.atoms[kWmState], XCB_GET_PROPERTY_TYPE_ANY, 0));
        below.push_back(xcb_query_tree(d.connection, children[i]));
    }
    struct Candidate {
        xcb_window_t window;
        std::vector<xcb_window_t> inner;
        std::vector<xcb_get_property_cookie_t> inner_states;
    };
    std::vector<Candidate> candidates;
    for (int i = 0; i < count; ++i) {
        Owned attr(xcb_get_window_attributes_reply(d.connection, attributes[i], nullptr));
        Owned state(xcb_get_property_reply(d.connection, states[i], nullptr));
        Owned inner(xcb_query_tree_reply(d.connection, below[i], nullptr));
        if (!attr || attr->override_redirect) continue;
        Candidate candidate{children[i], {}, {}};
        if (!(state && state->type != XCB_NONE) && inner) {
            const xcb_window_t* grandchildren = xcb_query_tree_children(inner.reply);
            candidate.inner.assign(grandchildren,
                                   grandchildren + xcb_query_tree_children_length(inner.reply));
            for (xcb_window_t w : candidate.inner) {
                candidate.inner_states.push_back(
                    AskProperty(d, w, d.atoms[kWmState], XCB_GET_PROPERTY_TYPE_ANY, 0));
            }
        }
        candidates.push_back(std::move(candidate));
    }
    std::vector<xcb_window_t> order;
    for (Candidate& candidate : candidates) {
        xcb_window_t client = candidate.window;
        for (std::size_t j = 0; j < candidate.inner.size(); ++j) {
            Owned state(xcb_get_property_reply(d.connection, candidate.inner_states[j], nullptr));
            if (client == candidate.window && state && state->type != XCB_NONE) {
                client = candidate.inner[j];
                desktop.frames[client] = candidate.window;
            }
        }
        order.push_back(client);
    }
    std::reverse(order.begin(), order.end());
    return order;
}

// Drops the titles that the server has said changed, or whose windows are gone.
// Events come in the same stream as replies, so once a reply has arrived every event
// the server sent before it has been queued.
void ForgetChangedTitles(Display& d) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(d.connection)) {
        switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->atom == d.atoms[kNetWmName] || notify->atom == XCB_ATOM_WM_NAME) {
                    desktop.titles.erase(notify->window);
                }
                break;
            }
            case XCB_DESTROY_NOTIFY:
                desktop.titles.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
                break;
            default:  // errors for windows already gone, and other notices
                break;
        }
        std::free(event);
    }
}

// The titles of the list that aren't known yet: _NET_WM_NAME when present and not
// empty, else WM_NAME, whatever their type, as raw bytes. Each such window is first
// watched, then asked for its _NET_WM_NAME, all before any reply is read; WM_NAME
// follows for just the windows that lack the first. So an entry's titles cost at most
// two round trips however many windows there are, and none for titles already known.
void FetchTitles(Display& d, const std::vector<xcb_window_t>& windows) {
    ForgetChangedTitles(d);
    std::vector<xcb_window_t> unknown;
    for (xcb_window_t w : windows) {
        if (desktop.titles.count(w) == 0) unknown.push_back(w);
    }
    const std::uint32_t watch[] = {XCB_EVENT_MASK_PROPERTY_CHANGE |
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(unknown.size());
    for (xcb_window_t w : unknown) {
        xcb_change_window_attributes(d.connection, w, XCB_CW_EVENT_MASK, watch);
        cookies.push_back(
            AskProperty(d, w, d.atoms[kNetWmName], XCB_GET_PROPERTY_TYPE_ANY, UINT32_MAX / 4));
    }
    std::vector<xcb_window_t> plain;
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        Owned reply(xcb_get_property_reply(d.connection, cookies[i], nullptr));
        if (!reply) {
            desktop.gone[unknown[i]];  // no title, and nothing to remember past this enumeration
            continue;
        }
        std::string title = PropertyBytes(reply.reply);
        if (title.empty()) plain.push_back(unknown[i]);
        desktop.titles[unknown[i]] = std::move(title);
    }
    cookies.clear();
    for (xcb_window_t w : plain) {
        cookies.push_back(
            AskProperty(d, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, UINT32_MAX / 4));
    }
    for (std::size_t i = 0; i < plain.size(); ++i) {
        Owned reply(xcb_get_property_reply(d.connection, cookies[i], nullptr));
        desktop.titles[plain[i]] = PropertyBytes(reply.reply);
    }
    // A change that raced the fetch has its event queued by now; drop what it touched
    // and fetch it again.
    std::vector<xcb_window_t> raced;
    ForgetChangedTitles(d);
    for (xcb_window_t w : unknown) {
        if (desktop.titles.count(w) == 0 && desktop.gone.count(w) == 0) raced.push_back(w);
    }
    if (!raced.empty() && raced.size() < unknown.size()) FetchTitles(d, raced);
}

const std::string* Title(Display& d, xcb_window_t window) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto it = desktop.titles.find(window); it != desktop.titles.end()) return &it->second;
        if (auto it = desktop.gone.find(window); it != desktop.gone.end()) return &it->second;
        FetchTitles(d, {window});
    }
    return &desktop.gone[window];
}

}  // namespace

xcb_window_t OuterWindow(xcb_window_t client) {
    const auto frame = desktop.frames.find(client);
    return frame != desktop.frames.end() ? frame->second : client;
}

}  // namespace x11

namespace WindowSystem {

using namespace x11;  // this file's own helpers

void EnumWindows(EnumWindowsProc proc, void* context) {
    Display& d = *Connect(true);
    std::vector<xcb_window_t> order;
    if (!d.ewmh || !ClientsTopDown(d, order)) order = TreeTopDown(d);
    desktop.gone.clear();
    FetchTitles(d, order);
    for (xcb_window_t window : order) {
        if (!proc(window, context)) break;
    }
}

std::int32_t GetWindowTextLengthA(WindowHandle window) {
    const std::string* title = Title(*Connect(true), window);
    return static_cast<std::int32_t>(std::min<std::size_t>(title->size(), INT32_MAX - 1));
}

std::int32_t GetWindowTextA(WindowHandle window, char* buf, std::int32_t size) {
    if (size <= 0) return 0;
    const std::string* title = Title(*Connect(true), window);
    const std::size_t copied = std::min(title->size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buf, title->data(), copied);
    buf[copied] = '\0';
    return static_cast<std::int32_t>(copied);
}

}  // namespace WindowSystem
}  // namespace quindarvel
