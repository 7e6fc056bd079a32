// The X11 desktop's top-level windows and their titles. Windows come in the Windows
// order, top of the stack first, as the server stacks the root's children (the ICCCM
// client inside each frame), so no window manager's list can change which window is
// the last match. The stack is read again only after the server reported a change
// among the root's children that can alter it (a window destroyed is just taken out),
// only the children not known to hold a client are searched then, and titles are read
// again only after the server reported theirs changed. The server is grabbed while the
// stack and its titles are read, so the reading is one picture. Requests are
// pipelined: every title of an enumeration is asked for before any reply is read, so
// the round trips of an entry don't grow with the number of windows, and titles are
// kept across entries while the server reports them unchanged. Windows that vanish
// mid-run are skipped.
#include "host/linux/x11/x11_windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace quindarvel::x11 {

// Whether a root child that the server reports configured now lies elsewhere in the
// stack than it did.
bool WindowStack::Restacked(const xcb_configure_notify_event_t& notify) const {
    const auto& children = children_;
    const auto it = std::find(children.begin(), children.end(), notify.window);
    if (it == children.end()) return true;
    const xcb_window_t below = it == children.begin() ? XCB_NONE : *(it - 1);
    return notify.above_sibling != below;
}

namespace {

// The server serves only this connection while the stack, its clients and their titles
// are read: one consistent picture, read in a handful of round trips. Without it each
// reply waits its turn behind the programs that keep the server busy (1.4 ms a reply
// was measured under jwm with windows coming and going, some 80 replies a reading).
// Nothing else of the run waits while the grab lasts, and it ends, flushed, before the
// reading returns, so that the manager watch's own connection is never held by it.
class Grab {
public:
    explicit Grab(Display& d) : c_(d.connection) { xcb_grab_server(c_); }
    ~Grab() {
        xcb_ungrab_server(c_);
        xcb_flush(c_);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

private:
    xcb_connection_t* c_;
};

// How deep below a root child the ICCCM client is looked for: frames hold it at
// depth 1 or 2 in every window manager seen, and a little more costs little.
constexpr int kFrameDepth = 4;

bool HasWmState(xcb_get_property_reply_t* reply) {
    return reply != nullptr && reply->type != XCB_NONE;
}

// Finds the ICCCM client held by each root child that client[] doesn't name yet, in as
// few round trips as the depth of the frames allows: every level's requests go out
// before any reply is read. Two searches share those levels. An EWMH manager's list of
// clients (listed, with has_list) says which windows are programs' (not the order:
// that is the server's), and each listed client not named yet is walked up until its
// parent is the root or one of its children, which then holds it. And each root child
// not named yet is searched downwards for a window with WM_STATE, from the first level
// on, for a manager may leave a client out of its list (pekwm its newest); a root child
// that the walk up claims needs no more searching. skipped[] marks override-redirect
// children. Whether a manager runs: it keeps a list, or some window has WM_STATE.
bool FindClients(Display& d, const std::vector<xcb_window_t>& children,
                 const std::vector<xcb_window_t>& listed, bool has_list,
                 std::vector<xcb_window_t>& client, std::vector<bool>& skipped) {
    xcb_connection_t* c = d.connection;
    std::unordered_map<xcb_window_t, std::size_t> position;
    for (std::size_t i = 0; i < children.size(); ++i) position[children[i]] = i;
    struct Climb {
        xcb_window_t client, at;
    };
    std::vector<Climb> climbing;
    {
        std::unordered_map<xcb_window_t, bool> named;
        for (xcb_window_t w : client) named[w] = true;
        for (xcb_window_t w : listed) {
            if (named.count(w) == 0) climbing.push_back({w, w});
        }
    }
    // Which root child each window of a search level lies below.
    struct Probe {
        std::size_t top;
        xcb_window_t window;
    };
    std::vector<Probe> level;
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (client[i] != XCB_NONE) continue;
        level.push_back({i, children[i]});
        attributes.push_back(xcb_get_window_attributes(c, children[i]));
    }
    bool managed = has_list;
    const auto claim = [&](std::size_t top, xcb_window_t found) {
        if (client[top] == XCB_NONE) client[top] = found;
    };
    for (int depth = 0; depth <= kFrameDepth + 1 && !(climbing.empty() && level.empty()); ++depth) {
        if (depth > kFrameDepth) level.clear();
        std::vector<xcb_query_tree_cookie_t> up;
        for (const Climb& climb : climbing) up.push_back(xcb_query_tree(c, climb.at));
        std::vector<xcb_get_property_cookie_t> states;
        std::vector<xcb_query_tree_cookie_t> below;
        for (const Probe& probe : level) {
            states.push_back(
                AskProperty(d, probe.window, d.atoms[kWmState], XCB_GET_PROPERTY_TYPE_ANY, 0));
            below.push_back(xcb_query_tree(c, probe.window));
        }
        std::vector<Climb> higher;
        for (std::size_t j = 0; j < climbing.size(); ++j) {
            Owned tree(Await<xcb_query_tree_reply_t>(c, up[j]));
            if (!tree) continue;  // gone
            const Climb& climb = climbing[j];
            if (tree->parent == d.root) {
                if (auto it = position.find(climb.at); it != position.end()) {
                    claim(it->second, climb.client);
                }
            } else if (auto it = position.find(tree->parent); it != position.end()) {
                claim(it->second, climb.client);
            } else {
                higher.push_back({climb.client, tree->parent});
            }
        }
        climbing = std::move(higher);
        if (depth == 0) {
            for (std::size_t j = 0; j < level.size(); ++j) {
                Owned attr(Await<xcb_get_window_attributes_reply_t>(c, attributes[j]));
                skipped[level[j].top] = !attr || attr->override_redirect;
            }
        }
        std::vector<Probe> next;
        for (std::size_t j = 0; j < level.size(); ++j) {
            Owned state(Await<xcb_get_property_reply_t>(c, states[j]));
            Owned inner(Await<xcb_query_tree_reply_t>(c, below[j]));
            const Probe& probe = level[j];
            if (client[probe.top] != XCB_NONE) continue;
            if (HasWmState(state.reply)) {
                managed = true;
                client[probe.top] = probe.window;
            } else if (inner) {
                const xcb_window_t* w = xcb_query_tree_children(inner.reply);
                for (int k = 0; k < xcb_query_tree_children_length(inner.reply); ++k) {
                    next.push_back({probe.top, w[k]});
                }
            }
        }
        level = std::move(next);
    }
    return managed;
}

}  // namespace

// Top to bottom as the server stacks them, whatever a window manager's own lists say:
// the root's children read from the end. A child that is or holds an ICCCM client (a
// window with WM_STATE, from the manager's list or a search) stands for that client,
// and a frame is remembered for its client, whether or not the manager made the frame
// override-redirect. A child that holds none stands for itself only where no window
// manager runs (no window has WM_STATE) and it isn't override-redirect (a menu or a
// tooltip); under a manager, it is the manager's own window, not a program's.
// The client a child was found to hold is taken as known until the server reports
// either of them changed (see ForgetChangedTitles), so that with windows coming and
// going only the new children are searched.
std::vector<xcb_window_t> WindowStack::StackTopDown(Display& d, Frames& frames) {
    xcb_connection_t* c = d.connection;
    // Watched before it is read, so that no change after the reading goes unseen.
    const std::uint32_t watch[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, d.root, XCB_CW_EVENT_MASK, watch);
    const auto tree_cookie = xcb_query_tree(c, d.root);
    xcb_get_property_cookie_t list_cookie{};
    if (d.ewmh) {
        list_cookie = AskProperty(d, d.root, d.atoms[kClientList], XCB_ATOM_WINDOW, 1u << 24);
    }
    Owned tree(Await<xcb_query_tree_reply_t>(c, tree_cookie));
    std::vector<xcb_window_t> listed;
    bool has_list = false;
    if (d.ewmh) {
        Owned list(Await<xcb_get_property_reply_t>(c, list_cookie));
        has_list = list && list->type != XCB_NONE;
        if (has_list) listed = PropertyWindows(list.reply);
    }
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    const auto count = static_cast<std::size_t>(xcb_query_tree_children_length(tree.reply));
    children_.assign(children, children + count);
    std::vector<xcb_window_t> client(count, XCB_NONE);
    std::vector<bool> skipped(count, false);
    bool known = false;  // a client held from an earlier reading: a manager runs
    for (std::size_t i = 0; i < count; ++i) {
        if (auto it = client_in_.find(children[i]); it != client_in_.end()) {
            client[i] = it->second;
            known = true;
        }
    }
    managed_ = FindClients(d, children_, listed, has_list, client, skipped) || known;
    const bool managed = managed_;
    client_in_.clear();
    framing_child_.clear();
    frames.clear();
    std::vector<xcb_window_t> order;
    for (std::size_t i = count; i-- > 0;) {
        if (client[i] == XCB_NONE) {
            if (!managed && !skipped[i]) order.push_back(children[i]);
            continue;
        }
        client_in_[children[i]] = client[i];
        framing_child_[client[i]] = children[i];
        frames[client[i]].outer = children[i];
        order.push_back(client[i]);
    }
    return order;
}

// A window destroyed leaves the stack, and so does the client of a frame destroyed.
void WindowStack::Forget(xcb_window_t window) {
    xcb_window_t client = window;
    if (auto it = client_in_.find(window); it != client_in_.end()) client = it->second;
    ForgetFraming(window);
    std::erase(stack_, window);
    std::erase(stack_, client);
    std::erase(children_, window);
}

// The window's part in what the stack reading knows is forgotten: it, or its client or
// its frame, is to be searched again.
void WindowStack::ForgetFraming(xcb_window_t window) {
    if (auto it = client_in_.find(window); it != client_in_.end()) {
        framing_child_.erase(it->second);
        client_in_.erase(it);
    }
    if (auto it = framing_child_.find(window); it != framing_child_.end()) {
        client_in_.erase(it->second);
        framing_child_.erase(it);
    }
}

// Drops the titles that the server has said changed, or whose windows are gone, and
// the stack when the root's children changed.
// Events come in the same stream as replies, so once a reply has arrived every event
// the server sent before it has been queued.
void WindowStack::ForgetChangedTitles(Display& d) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(d.connection)) {
        switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->atom == d.atoms[kNetWmName] || notify->atom == XCB_ATOM_WM_NAME) {
                    titles_.erase(notify->window);
                } else if (notify->atom == d.atoms[kWmState]) {
                    // Managed or let go: whether it is a client is to be read again.
                    ForgetFraming(notify->window);
                    stack_current_ = false;
                }
                break;
            }
            // A window gone leaves the stack as it was without it: nothing to read again.
            case XCB_DESTROY_NOTIFY: {
                const xcb_window_t window =
                    reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
                titles_.erase(window);
                Forget(window);
                break;
            }
            case XCB_CREATE_NOTIFY: {
                // A new root child is unmapped and unmanaged: under a manager it is no
                // client until the manager takes it on, which the server reports (its
                // reparenting or mapping, its WM_STATE). Windows are made on top.
                const auto* notify = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (notify->parent == d.root) {
                    children_.push_back(notify->window);
                    if (!managed_) stack_current_ = false;
                }
                break;
            }
            // A root child or a client mapped or moved to another parent: what it holds,
            // or where it is held, is to be read again.
            case XCB_REPARENT_NOTIFY:
                ForgetFraming(reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window);
                stack_current_ = false;
                break;
            case XCB_MAP_NOTIFY:
                ForgetFraming(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
                stack_current_ = false;
                break;
            // Unmapped, a window stays in the stack (a minimized one, or any with no
            // manager); a client that is let go loses its WM_STATE or its frame.
            case XCB_UNMAP_NOTIFY:
                ForgetFraming(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
                break;
            case XCB_CIRCULATE_NOTIFY:
                stack_current_ = false;
                break;
            case XCB_CONFIGURE_NOTIFY: {
                // A root child restacked; its moves, and a client's own changes, don't
                // change the stack.
                const auto* notify = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                if (notify->event == d.root && Restacked(*notify)) stack_current_ = false;
                break;
            }
            default:  // errors for windows already gone, and other notices
                break;
        }
        std::free(event);
    }
}

const std::vector<xcb_window_t>& WindowStack::Stack(Display& d, Frames& frames) {
    ForgetChangedTitles(d);
    const Grab grab(d);
    if (!stack_current_) {
        stack_ = StackTopDown(d, frames);
        stack_current_ = true;
    }
    gone_.clear();
    FetchTitles(d, stack_);
    return stack_;
}

}  // namespace quindarvel::x11
