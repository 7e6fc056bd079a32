// sway's framing over the bounded exchange every compositor's socket has.
#include "host/linux/sway/sway_ipc.h"

#include <cstring>

namespace quindarvel::sway {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeader = sizeof kMagic + 8;

}  // namespace

Exchange Ask(int fd, std::uint32_t type, std::string_view payload, std::string* reply,
             std::chrono::milliseconds patience, std::uint32_t* claimed, Clock now) {
    SocketExchange exchange(fd, patience, now);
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
    if (std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) return Exchange::kForeign;
    std::uint32_t size = 0, answered = 0;
    std::memcpy(&size, head.data() + sizeof kMagic, 4);
    std::memcpy(&answered, head.data() + sizeof kMagic + 4, 4);
    // With no events subscribed to, the one message that comes is the reply, of the
    // request's own type.
    if (answered != type) return Exchange::kForeign;
    if (size > kMaxReply) {
        if (claimed != nullptr) *claimed = size;
        return Exchange::kTooLong;
    }
    reply->clear();
    return exchange.Receive(reply, size);
}

}  // namespace quindarvel::sway
