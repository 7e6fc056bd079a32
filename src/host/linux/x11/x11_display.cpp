// Connecting to the X display and interning the atoms in one round trip; at the end,
// one more round trip makes sure that the server has taken every request before the
// connection goes.
#include "host/linux/x11/x11_display.h"

#include <algorithm>
#include <cstring>

namespace quindarvel::x11 {
namespace {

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
};

// An EWMH window manager names a check window on the root that names itself.
bool CheckEwmh(Display& d) {
    auto on_root = AskProperty(d, d.root, d.atoms[kSupportingWmCheck], XCB_ATOM_WINDOW, 1);
    Owned root_reply(xcb_get_property_reply(d.connection, on_root, nullptr));
    const std::vector<xcb_window_t> check = PropertyWindows(root_reply.reply);
    if (check.empty()) return false;
    auto on_child = AskProperty(d, check[0], d.atoms[kSupportingWmCheck], XCB_ATOM_WINDOW, 1);
    Owned child_reply(xcb_get_property_reply(d.connection, on_child, nullptr));
    const std::vector<xcb_window_t> again = PropertyWindows(child_reply.reply);
    return !again.empty() && again[0] == check[0];
}

// Whether the manager lists the atom in _NET_SUPPORTED.
bool Supports(Display& d, xcb_atom_t atom) {
    auto cookie = AskProperty(d, d.root, d.atoms[kNetSupported], XCB_ATOM_ATOM, 1u << 16);
    Owned reply(xcb_get_property_reply(d.connection, cookie, nullptr));
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.reply));
    const int count = xcb_get_property_value_length(reply.reply) / 4;
    return atom != XCB_NONE && std::find(atoms, atoms + count, atom) != atoms + count;
}

}  // namespace

bool Open(Display& d, std::string* problem) {
    const char* name = std::getenv("DISPLAY");
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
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
        Owned reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        d.atoms[i] = reply ? reply->atom : XCB_NONE;
    }
    d.ewmh = CheckEwmh(d);
    d.moveresize = d.ewmh && Supports(d, d.atoms[kMoveResizeWindow]);
    return true;
}

void Close(Display& d) {
    if (d.connection == nullptr) return;
    std::free(xcb_get_input_focus_reply(d.connection, xcb_get_input_focus(d.connection), nullptr));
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

}  // namespace quindarvel::x11
