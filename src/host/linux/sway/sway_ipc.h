// One exchange on sway's IPC socket: an i3-style request ("i3-ipc", the payload's
// length and the message type as native 32-bit integers, then the payload) and its
// reply, read in full, bounded as services/socket_exchange.h bounds every compositor's.
// No desktop state here: sway_desktop.cpp owns the socket and says what a failed
// exchange means for the run. A reply that isn't sway's answer to the request is
// Exchange::kForeign.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/linux/services/socket_exchange.h"

namespace quindarvel::sway {

// Sends the request on the connected stream socket fd and reads its reply into *reply,
// all within `patience` of the start as `now` tells it; on a reply that claims too
// much, *claimed gets the length it claimed.
Exchange Ask(int fd, std::uint32_t type, std::string_view payload, std::string* reply,
             std::chrono::milliseconds patience, std::uint32_t* claimed = nullptr,
             Clock now = std::chrono::steady_clock::now);

}  // namespace quindarvel::sway
