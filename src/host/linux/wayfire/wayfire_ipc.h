// wayfire's IPC as quindarvel speaks it, apart from any socket but the one exchange:
// a message is a 32-bit little-endian length and then that much JSON, a request
// {"method", "data"} and its reply an object. The requests it sends and the reading of
// the replies are pure functions over text and plain records; the exchange is bounded
// as services/socket_exchange.h bounds every compositor's. No desktop state here:
// wayfire_desktop.cpp owns the socket and says what a failed exchange means for the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/linux/desktop_types.h"
#include "host/linux/services/socket_exchange.h"

namespace quindarvel::wayfire {

// Sends the request on the connected stream socket fd and reads its reply into *reply,
// all within `patience` of the start as `now` tells it; on a reply that claims too
// much, *claimed gets the length it claimed.
Exchange Ask(int fd, std::string_view request, std::string* reply,
             std::chrono::milliseconds patience, std::uint32_t* claimed = nullptr,
             Clock now = std::chrono::steady_clock::now);

// The methods quindarvel calls: the plugin "ipc" answers the first, "ipc-rules" the
// others.
inline constexpr const char* kListMethods = "list-methods";
inline constexpr const char* kListViews = "window-rules/list-views";
inline constexpr const char* kConfigureView = "window-rules/configure-view";

// A request for a method that takes no data.
std::string Request(std::string_view method);

// The request that gives the view the placement names (by its id, in decimal) that
// outer rectangle: wayfire's "geometry" is the frame users see.
std::string ConfigureRequest(const IdPlacement& placement);

// The methods a list-methods reply names; nullopt for a reply of another shape.
std::optional<std::vector<std::string>> ReadMethods(std::string_view reply);

// The windows of a list-views reply, top of the stack first as well as wayfire tells
// it: wayfire lists views in the order they were made and reports no stacking, so
// they are ordered by when each last had the focus (which raises a window), the most
// recent first. Only a program's mapped top-level windows count, not panels, popups or
// backgrounds. A maximized or tiled window (any tiled edge) is the layout's; a
// full-screen one and one minimized are said so. A view that is not such an object is
// passed over; nullopt for a reply that is no list.
std::optional<std::vector<DesktopWindow>> ReadViews(std::string_view reply);

// What a reply that carries no data says.
struct Answer {
    bool ok = false;    // {"result": "ok"}
    std::string error;  // its "error", where it has one, held to a line of printable text
    bool gone = false;  // the error says the view is no more (or never was a window)
};
Answer ReadAnswer(std::string_view reply);

}  // namespace quindarvel::wayfire
