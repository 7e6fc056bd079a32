// One exchange on sway's IPC socket: an i3-style request ("i3-ipc", the payload's
// length and the message type as native 32-bit integers, then the payload) and its
// reply, read in full. The peer is untrusted: the whole exchange, not each read, is
// bounded in time, and a reply's claimed length is bounded before a byte of it is
// held. No desktop state here: sway_desktop.cpp owns the socket and says what a failed
// exchange means for the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quindarvel::sway {

// The longest reply taken, far above any real tree (a thousand windows make about
// 2 MiB).
inline constexpr std::uint32_t kMaxReply = 64u << 20;

enum class Exchange {
    kAnswered,
    kClosed,    // the socket failed or was closed, before or during the reply
    kTimedOut,  // the whole exchange took longer than its patience
    kTooLong,   // the reply claimed more than kMaxReply bytes
    kNotSway,   // the reply isn't sway's reply to this request
};

// The clock an exchange is timed by; tests set their own.
using Clock = std::chrono::steady_clock::time_point (*)();

// Sends the request on the connected stream socket fd and reads its reply into *reply,
// all within `patience` of the start as `now` tells it; on a reply that claims too
// much, *claimed gets the length it claimed.
Exchange Ask(int fd, std::uint32_t type, std::string_view payload, std::string* reply,
             std::chrono::milliseconds patience, std::uint32_t* claimed = nullptr,
             Clock now = std::chrono::steady_clock::now);

}  // namespace quindarvel::sway
