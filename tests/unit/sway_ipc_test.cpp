// One exchange on sway's socket against a peer that answers, misbehaves or goes quiet,
// over a socket pair: what the peer writes is there before the exchange starts, so
// nothing here waits on another thread.
#include "host/linux/sway/sway_ipc.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "unit/socket_pair.h"

namespace quindarvel::sway {
namespace {

using namespace std::chrono_literals;

// An i3-style message: magic, length, type, payload.
std::string Message(std::uint32_t length, std::uint32_t type, const std::string& payload,
                    const char* magic = "i3-ipc") {
    std::string m(magic, 6);
    m.append(reinterpret_cast<const char*>(&length), 4);
    m.append(reinterpret_cast<const char*>(&type), 4);
    return m + payload;
}

TEST(SwayIpc, AReplyIsReadWholeAndTheRequestSentAsAsked) {
    SocketPair pair;
    pair.PeerWrites(Message(13, 4, "{\"nodes\":[]} "));
    std::string reply;
    EXPECT_EQ(Ask(pair.ours(), 4, "", &reply, 1s), Exchange::kAnswered);
    EXPECT_EQ(reply, "{\"nodes\":[]} ");
    EXPECT_EQ(pair.PeerReads(14), Message(0, 4, ""));

    pair.PeerWrites(Message(0, 0, ""));
    EXPECT_EQ(Ask(pair.ours(), 0, "move", &reply, 1s), Exchange::kAnswered);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(pair.PeerReads(18), Message(4, 0, "move"));
}

TEST(SwayIpc, APeerThatMisbehavesEndsTheExchange) {
    struct Row {
        const char* name;
        std::string peer_writes;
        bool peer_closes;
        Exchange expected;
    } rows[] = {
        {"a claim of nearly 4 GiB", Message(0xFFFFFFF0u, 4, "{"), false, Exchange::kTooLong},
        {"a claim just over the limit", Message(kMaxReply + 1, 4, ""), false, Exchange::kTooLong},
        {"closed mid-reply", Message(100, 4, "{\"nodes\""), true, Exchange::kClosed},
        {"closed mid-header", Message(100, 4, "").substr(0, 9), true, Exchange::kClosed},
        {"closed before answering", "", true, Exchange::kClosed},
        {"not an i3-style message", Message(2, 4, "{}", "HTTP/1"), false, Exchange::kForeign},
        {"the reply to another request", Message(2, 7, "{}"), false, Exchange::kForeign},
        {"silent", "", false, Exchange::kTimedOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SocketPair pair(row.peer_writes, row.peer_closes);
        std::string reply;
        std::uint32_t claimed = 0;
        EXPECT_EQ(Ask(pair.ours(), 4, "", &reply, 20ms, &claimed), row.expected);
        if (row.expected == Exchange::kTooLong) {
            EXPECT_GT(claimed, kMaxReply);
        }
    }
}

// A clock that moves a second each time it is read.
std::chrono::steady_clock::time_point Ticking() {
    static std::chrono::steady_clock::time_point now;
    now += 1s;
    return now;
}

// A reply that keeps coming, but too slowly: the patience bounds the whole of it, so
// the exchange gives up while bytes are still arriving.
TEST(SwayIpc, ThePatienceBoundsTheWholeReply) {
    SocketPair pair;
    const int buffer = 1 << 20;
    setsockopt(pair.ours(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    pair.PeerWrites(Message(1 << 20, 4, std::string(200 * 1024, ' ')));
    std::string reply;
    EXPECT_EQ(Ask(pair.ours(), 4, "", &reply, 5s, nullptr, Ticking), Exchange::kTimedOut);
    EXPECT_GT(pair.Unread(), 0);
}

}  // namespace
}  // namespace quindarvel::sway
