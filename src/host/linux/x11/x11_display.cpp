// Connecting to the X display and interning the atoms in one round trip; at the end,
// one more round trip makes sure that the server has taken every request before the
// connection goes. Every wait for the server is bounded: XCB has no time limit of its
// own, so replies are polled for, and the connection's setup, which XCB reads blocking,
// is waited for on a thread of its own that is left behind if the server never answers.
// XCB may also block inside a poll of its own, for ever, for the rest of a packet that
// a server began to send and then stopped: a watchdog thread shuts the connection down
// at the deadline, which XCB then reports as an error.
#include "host/linux/x11/x11_display.h"

#include <poll.h>
#include <sys/socket.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/failure.h"

namespace quindarvel::x11 {
namespace {

bool unanswered = false;

std::string Late() {
    return "did not answer within " + std::to_string(kPatience.count()) + " seconds";
}

// Shuts down the socket it is armed with once the deadline passes; it looks every
// 50 ms, so that arming and disarming, once per reply, cost a few stores.
class Watchdog {
public:
    static Watchdog& Instance() {
        static Watchdog* const watchdog = new Watchdog();  // left to the end of the process
        return *watchdog;
    }
    void Arm(int fd, std::chrono::steady_clock::time_point deadline) {
        fired_ = false;
        deadline_ = deadline.time_since_epoch().count();
        fd_ = fd;
    }
    // Whether it shut the socket down.
    bool Disarm() {
        fd_ = -1;
        return fired_;
    }

private:
    Watchdog() {
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const int fd = fd_;
                if (fd >= 0 &&
                    std::chrono::steady_clock::now().time_since_epoch().count() > deadline_) {
                    fired_ = true;
                    shutdown(fd, SHUT_RDWR);
                    fd_ = -1;
                }
            }
        }).detach();
    }
    std::atomic<int> fd_{-1};
    std::atomic<std::chrono::steady_clock::rep> deadline_{0};
    std::atomic<bool> fired_{false};
};

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? name : "";
}

[[noreturn]] void NotAnswering(const std::string& what) {
    unanswered = true;
    RaiseFailure(FailureKind::EInOutError, "The X display \"" + DisplayName() + "\" " + what);
}

// In the order of AtomIndex.
const char* const kAtomNames[kAtomCount] = {
    "_NET_SUPPORTING_WM_CHECK",    //
    "_NET_CLIENT_LIST",            //
    "_NET_WM_NAME",                //
    "_NET_FRAME_EXTENTS",          //
    "_NET_MOVERESIZE_WINDOW",      //
    "WM_STATE",                    //
    "WM_PROTOCOLS",                //
    "WM_DELETE_WINDOW",            //
    "UTF8_STRING",                 //
    "_NET_WM_WINDOW_TYPE",         //
    "_NET_WM_WINDOW_TYPE_DIALOG",  //
    "_NET_WM_STATE",               //
    "_NET_WM_STATE_HIDDEN",        //
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_SUPPORTED",
    "I3_FLOATING_WINDOW",
};

// An EWMH window manager names a check window on the root that names itself: that
// window, or none.
xcb_window_t CheckEwmh(Display& d) {
    auto on_root = AskProperty(d, d.root, d.atoms[kSupportingWmCheck], XCB_ATOM_WINDOW, 1);
    Owned root_reply(Await<xcb_get_property_reply_t>(d.connection, on_root));
    const std::vector<xcb_window_t> check = PropertyWindows(root_reply.reply);
    if (check.empty()) return XCB_NONE;
    auto on_child = AskProperty(d, check[0], d.atoms[kSupportingWmCheck], XCB_ATOM_WINDOW, 1);
    Owned child_reply(Await<xcb_get_property_reply_t>(d.connection, on_child));
    const std::vector<xcb_window_t> again = PropertyWindows(child_reply.reply);
    return !again.empty() && again[0] == check[0] ? check[0] : XCB_NONE;
}

// The manager's name, on its check window.
std::string ManagerName(Display& d, xcb_window_t check) {
    auto cookie = AskProperty(d, check, d.atoms[kNetWmName], d.atoms[kUtf8String], 64);
    Owned reply(Await<xcb_get_property_reply_t>(d.connection, cookie));
    return PropertyBytes(reply.reply);
}

// Whether the manager lists the atom in _NET_SUPPORTED.
bool Supports(Display& d, xcb_atom_t atom) {
    auto cookie = AskProperty(d, d.root, d.atoms[kNetSupported], XCB_ATOM_ATOM, 1u << 16);
    Owned reply(Await<xcb_get_property_reply_t>(d.connection, cookie));
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.reply));
    const int count = xcb_get_property_value_length(reply.reply) / 4;
    return atom != XCB_NONE && std::find(atoms, atoms + count, atom) != atoms + count;
}

}  // namespace

xcb_connection_t* Connect(int* screen_number) {
    if (unanswered) NotAnswering("did not answer earlier in this run");
    struct Setup {
        std::mutex mutex;
        std::condition_variable done;
        xcb_connection_t* connection = nullptr;
        int screen = 0;
        bool finished = false, abandoned = false;
    };
    const auto setup = std::make_shared<Setup>();
    std::thread([setup] {
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screen);
        const std::lock_guard lock(setup->mutex);
        if (setup->abandoned) {
            xcb_disconnect(connection);
            return;
        }
        setup->connection = connection;
        setup->screen = screen;
        setup->finished = true;
        setup->done.notify_all();
    }).detach();
    std::unique_lock lock(setup->mutex);
    if (!setup->done.wait_for(lock, kPatience, [&] { return setup->finished; })) {
        setup->abandoned = true;
        lock.unlock();
        NotAnswering(Late());
    }
    if (screen_number != nullptr) *screen_number = setup->screen;
    return setup->connection;
}

void* AwaitReply(xcb_connection_t* c, unsigned int sequence) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    Watchdog& watchdog = Watchdog::Instance();
    watchdog.Arm(xcb_get_file_descriptor(c), deadline);
    xcb_flush(c);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        const bool in = xcb_poll_for_reply(c, sequence, &reply, &error) != 0;
        std::free(error);
        if (xcb_connection_has_error(c)) {
            std::free(reply);
            NotAnswering(watchdog.Disarm() ? Late() : "broke off the connection");
        }
        if (in) {
            watchdog.Disarm();
            return reply;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            watchdog.Disarm();
            NotAnswering(Late());
        }
        pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

bool ServerUnanswered() { return unanswered; }

bool Open(Display& d, std::string* problem) {
    const char* name = std::getenv("DISPLAY");
    int screen_number = 0;
    xcb_connection_t* connection = Connect(&screen_number);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        *problem = name == nullptr || *name == '\0'
                       ? std::string("No X display to work on: DISPLAY is not set")
                       : "Cannot connect to the X display \"" + std::string(name) + "\"";
        return false;
    }
    d.connection = connection;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number && it.rem > 1; ++i) xcb_screen_next(&it);
    d.screen = it.data;
    d.root = it.data->root;
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    for (int i = 0; i < kAtomCount; ++i) {
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    }
    for (int i = 0; i < kAtomCount; ++i) {
        Owned reply(Await<xcb_intern_atom_reply_t>(connection, cookies[i]));
        d.atoms[i] = reply ? reply->atom : XCB_NONE;
    }
    const xcb_window_t check = CheckEwmh(d);
    d.ewmh = check != XCB_NONE;
    d.tiling = d.ewmh && ManagerName(d, check) == "i3";
    d.moveresize = d.ewmh && Supports(d, d.atoms[kMoveResizeWindow]);
    return true;
}

void Close(Display& d) {
    if (d.connection == nullptr) return;
    try {
        if (!unanswered) {
            std::free(Await<xcb_get_input_focus_reply_t>(d.connection,
                                                         xcb_get_input_focus(d.connection)));
        }
    } catch (...) {  // the server is gone or stuck: nothing is left to make sure of
    }
    xcb_disconnect(d.connection);
    d.connection = nullptr;
}

xcb_get_property_cookie_t AskProperty(Display& d, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, std::uint32_t longs) {
    return xcb_get_property(d.connection, 0, window, property, type, 0, longs);
}

std::string PropertyBytes(xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->type == XCB_NONE) return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
}

std::vector<xcb_window_t> PropertyWindows(xcb_get_property_reply_t* reply) {
    std::vector<xcb_window_t> windows;
    if (reply == nullptr || reply->format != 32) return windows;
    const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    windows.assign(data, data + xcb_get_property_value_length(reply) / 4);
    return windows;
}

SizeHints PropertySizeHints(xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) return {};
    return ReadSizeHints(static_cast<const std::uint32_t*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4);
}

}  // namespace quindarvel::x11
