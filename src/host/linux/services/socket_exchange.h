// One request and its reply on a compositor's stream socket, bounded as a whole: the
// sends and the reads share one deadline, a read takes at most a chunk at a time, and
// a reply's claimed length is checked before a byte of it is held, so that neither a
// peer that trickles nor one that claims gigabytes can hold the run or its memory. The
// framing of requests and replies is each desktop's own (sway_ipc, wayfire_ipc); the
// connection is made here too. Plain POSIX; no desktop here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quindarvel {

// The longest reply taken from a compositor, far above any real one (a thousand windows
// make about 2 MiB of sway's tree).
inline constexpr std::uint32_t kMaxReply = 64u << 20;

enum class Exchange {
    kAnswered,
    kClosed,    // the socket failed or was closed, before or during the reply
    kTimedOut,  // the whole exchange took longer than its patience
    kTooLong,   // the reply claimed more than kMaxReply bytes
    kForeign,   // the reply isn't the desktop's reply to this request
};

// The clock an exchange is timed by; tests set their own.
using Clock = std::chrono::steady_clock::time_point (*)();

// The sends and reads of one exchange on the connected stream socket fd, all within
// `patience` of its start as `now` tells it.
class SocketExchange {
public:
    SocketExchange(int fd, std::chrono::milliseconds patience,
                   Clock now = std::chrono::steady_clock::now)
        : fd_(fd), now_(now), deadline_(now() + patience) {}

    // Sends all of data.
    Exchange Send(const void* data, std::size_t size);
    // Appends exactly size bytes to *out.
    Exchange Receive(std::string* out, std::size_t size);

private:
    // Waits until fd is ready for `events`; kAnswered when it is.
    Exchange Ready(short events);

    int fd_;
    Clock now_;
    std::chrono::steady_clock::time_point deadline_;
};

// A stream connection to the Unix socket at path, its connect bounded by patience
// (should the compositor's backlog be full); -1 when there is no such socket or nobody
// listens on it.
int ConnectUnixSocket(const char* path, std::chrono::seconds patience);

// Raises the run's report for an exchange with `desktop` on the socket the environment
// variable `variable` names that failed (anything but kAnswered) within `patience`.
[[noreturn]] void RaiseExchangeFailure(std::string_view desktop, std::string_view variable,
                                       Exchange failed, std::uint32_t claimed,
                                       std::chrono::seconds patience);

}  // namespace quindarvel
