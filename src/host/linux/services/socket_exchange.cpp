// The exchange waits with poll() for what remains of its patience before each send
// and each read.
#include "host/linux/services/socket_exchange.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/failure.h"

namespace quindarvel {
namespace {

// A read takes at most 64 KiB at a time into a stack buffer, so a large reply comes in several
// reads.
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

Exchange SocketExchange::Ready(short events) {
    for (;;) {
        // Rounded up, so 0.4 ms left still polls for 1 ms; it is recomputed on each pass, so an
        // interrupted poll resumes with only what remains.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now_());
        if (left.count() <= 0) return Exchange::kTimedOut;
        pollfd p{fd_, events, 0};
        // One poll waits at most 60 s, which keeps the timeout within int; a longer patience loops
        // and waits again.
        const int n = poll(&p, 1, left.count() > 60000 ? 60000 : static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Exchange::kClosed;
        if (n > 0) return Exchange::kAnswered;  // readable, writable, or failed: the call says
    }
}

// A partial send advances at and lowers size: 100 bytes taken as 60 then 40 need two passes, each
// waiting within the one deadline.
Exchange SocketExchange::Send(const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        if (const Exchange ready = Ready(POLLOUT); ready != Exchange::kAnswered) return ready;
        // MSG_NOSIGNAL makes a closed peer an error return here instead of SIGPIPE.
        const ssize_t n = send(fd_, at, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        // Readiness may be spurious; EAGAIN goes back to Ready, and that wait still counts against
        // the deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return Exchange::kClosed;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return Exchange::kAnswered;
}

// With size 0 it returns kAnswered without touching the socket; a request for 100000 bytes is read
// as 65536, then the rest.
Exchange SocketExchange::Receive(std::string* out, std::size_t size) {
    char chunk[kChunk];
    while (size > 0) {
        if (const Exchange ready = Ready(POLLIN); ready != Exchange::kAnswered) return ready;
        const ssize_t n = recv(fd_, chunk, size < kChunk ? size : kChunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // A recv of 0 is the peer's end of stream before size bytes came; what arrived stays
        // appended to *out.
        if (n <= 0) return Exchange::kClosed;
        out->append(chunk, static_cast<std::size_t>(n));
        size -= static_cast<std::size_t>(n);
    }
    return Exchange::kAnswered;
}

int ConnectUnixSocket(const char* path, std::chrono::seconds patience) {
    sockaddr_un address{};
    // sun_path must also hold the terminating NUL, so a path as long as the array is refused.
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const timeval wait{static_cast<time_t>(patience.count()), 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void RaiseExchangeFailure(std::string_view desktop, std::string_view variable, Exchange failed,
                          std::uint32_t claimed, std::chrono::seconds patience) {
    const std::string who(desktop);
    // For sway on SWAYSOCK with 5 seconds, a timeout reads: sway did not answer on its socket
    // (SWAYSOCK) within 5 seconds.
    const std::string socket = " on its socket (" + std::string(variable) + ")";
    // Each case ends in RaiseFailure, which doesn't return, so no case needs a break; kClosed
    // takes the default.
    switch (failed) {
        case Exchange::kTimedOut:
            RaiseFailure(FailureKind::EInOutError, who + " did not answer" + socket + " within " +
                                                       std::to_string(patience.count()) +
                                                       " seconds");
        case Exchange::kTooLong:
            RaiseFailure(FailureKind::EInOutError,
                         who + " did not answer" + socket + ": it claimed a reply of " +
                             std::to_string(claimed) +
                             " bytes, more than any desktop's windows take");
        case Exchange::kForeign:
            RaiseFailure(FailureKind::EInOutError, who + " did not answer" + socket +
                                                       ": what came back is not a reply of " + who +
                                                       "'s");
        default:
            RaiseFailure(FailureKind::EInOutError, who + " stopped answering" + socket);
    }
}

}  // namespace quindarvel
