// The exchange waits with poll() for what remains of its patience before each send
// and each read, and reads at most a chunk at a time, so that neither a peer that
// trickles nor one that claims gigabytes can hold the run or its memory.
#include "host/linux/sway/sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace quindarvel::sway {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeader = sizeof kMagic + 8;
constexpr std::size_t kChunk = 64 * 1024;

class Exchanger {
public:
    Exchanger(int fd, std::chrono::milliseconds patience, Clock now)
        : fd_(fd), now_(now), deadline_(now() + patience) {}

    // Waits until fd is ready for `events`; kAnswered when it is.
    Exchange Ready(short events) {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now_());
            if (left.count() <= 0) return Exchange::kTimedOut;
            pollfd p{fd_, events, 0};
            const int n =
                poll(&p, 1, left.count() > 60000 ? 60000 : static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Exchange::kClosed;
            if (n > 0) return Exchange::kAnswered;  // readable, writable, or failed: the call says
        }
    }

    Exchange Send(const char* data, std::size_t size) {
        while (size > 0) {
            if (const Exchange ready = Ready(POLLOUT); ready != Exchange::kAnswered) return ready;
            const ssize_t n = send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return Exchange::kClosed;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return Exchange::kAnswered;
    }

    // Appends exactly size bytes to *out, a chunk at a time.
    Exchange Receive(std::string* out, std::size_t size) {
        char chunk[kChunk];
        while (size > 0) {
            if (const Exchange ready = Ready(POLLIN); ready != Exchange::kAnswered) return ready;
            const ssize_t n = recv(fd_, chunk, size < kChunk ? size : kChunk, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return Exchange::kClosed;
            out->append(chunk, static_cast<std::size_t>(n));
            size -= static_cast<std::size_t>(n);
        }
        return Exchange::kAnswered;
    }

private:
    int fd_;
    Clock now_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

Exchange Ask(int fd, std::uint32_t type, std::string_view payload, std::string* reply,
             std::chrono::milliseconds patience, std::uint32_t* claimed, Clock now) {
    Exchanger exchange(fd, patience, now);
    char header[kHeader];
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header, kMagic, sizeof kMagic);
    std::memcpy(header + sizeof kMagic, &length, 4);
    std::memcpy(header + sizeof kMagic + 4, &type, 4);
    Exchange result = exchange.Send(header, sizeof header);
    if (result == Exchange::kAnswered) result = exchange.Send(payload.data(), payload.size());
    std::string head;
    if (result == Exchange::kAnswered) result = exchange.Receive(&head, kHeader);
    if (result != Exchange::kAnswered) return result;
    if (std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) return Exchange::kNotSway;
    std::uint32_t size = 0, answered = 0;
    std::memcpy(&size, head.data() + sizeof kMagic, 4);
    std::memcpy(&answered, head.data() + sizeof kMagic + 4, 4);
    // With no events subscribed to, the one message that comes is the reply, of the
    // request's own type.
    if (answered != type) return Exchange::kNotSway;
    if (size > kMaxReply) {
        if (claimed != nullptr) *claimed = size;
        return Exchange::kTooLong;
    }
    reply->clear();
    return exchange.Receive(reply, size);
}

}  // namespace quindarvel::sway
