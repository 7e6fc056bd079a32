// The X11 desktop's titles, read for the window stack (x11_windows.h): fetched in as few
// round trips as the windows allow, and kept while the server reports them unchanged.
// What makes a title change known is the stack's event reading (x11_windows.cpp).
#include <string>
#include <vector>

#include "host/linux/x11/x11_windows.h"

namespace quindarvel::x11 {

// The titles of the list that aren't known yet: _NET_WM_NAME when present and not
// empty, else WM_NAME, whatever their type, as raw bytes. Each such window is first
// watched, then asked for its _NET_WM_NAME, all before any reply is read; WM_NAME
// follows for just the windows that lack the first. So an entry's titles cost at most
// two round trips however many windows there are, and none for titles already known.
void WindowStack::FetchTitles(Display& d, const std::vector<xcb_window_t>& windows) {
    ForgetChangedTitles(d);
    std::vector<xcb_window_t> unknown;
    for (xcb_window_t w : windows) {
        if (titles_.count(w) == 0) unknown.push_back(w);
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
        Owned reply(Await<xcb_get_property_reply_t>(d.connection, cookies[i]));
        if (!reply) {
            gone_[unknown[i]];  // no title, and nothing to remember past this enumeration
            continue;
        }
        std::string title = PropertyBytes(reply.reply);
        if (title.empty()) plain.push_back(unknown[i]);
        titles_[unknown[i]] = std::move(title);
    }
    cookies.clear();
    for (xcb_window_t w : plain) {
        cookies.push_back(
            AskProperty(d, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, UINT32_MAX / 4));
    }
    for (std::size_t i = 0; i < plain.size(); ++i) {
        Owned reply(Await<xcb_get_property_reply_t>(d.connection, cookies[i]));
        titles_[plain[i]] = PropertyBytes(reply.reply);
    }
    // A change that raced the fetch has its event queued by now; drop what it touched
    // and fetch it again.
    std::vector<xcb_window_t> raced;
    ForgetChangedTitles(d);
    for (xcb_window_t w : unknown) {
        if (titles_.count(w) == 0 && gone_.count(w) == 0) raced.push_back(w);
    }
    if (!raced.empty() && raced.size() < unknown.size()) FetchTitles(d, raced);
}

const std::string& WindowStack::Title(Display& d, xcb_window_t window) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto it = titles_.find(window); it != titles_.end()) return it->second;
        if (auto it = gone_.find(window); it != gone_.end()) return it->second;
        FetchTitles(d, {window});
    }
    return gone_[window];
}

}  // namespace quindarvel::x11
