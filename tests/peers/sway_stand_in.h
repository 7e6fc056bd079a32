// A stand-in for sway's socket, for the peer tests: it listens where SWAYSOCK will point,
// answers as sway does, with a tree of floating windows of the test's titles, and lets a
// test make it misbehave, request by request (socket_stand_in.h serves it). It holds no
// expectations of its own; what a run must make of it is in sway_stand_in_test.cpp.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "peers/socket_stand_in.h"

namespace peers {

// The message types the stand-in tells apart.
inline constexpr std::uint32_t kRunCommand = 0, kGetTree = 4, kGetVersion = 7;

inline std::string Message(std::uint32_t length, std::uint32_t type, const std::string& payload) {
    std::string m = "i3-ipc";
    m.append(reinterpret_cast<const char*>(&length), 4);
    m.append(reinterpret_cast<const char*>(&type), 4);
    return m + payload;
}

inline std::string Reply(std::uint32_t type, const std::string& payload) {
    return Message(static_cast<std::uint32_t>(payload.size()), type, payload);
}

// One floating window per title, ids from 7, in sway's tree form.
inline std::string Tree(const std::vector<std::string>& titles) {
    std::string floating;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (i > 0) floating += ",";
        floating += "{\"id\":" + std::to_string(7 + i) + ",\"type\":\"floating_con\",\"name\":\"" +
                    titles[i] +
                    "\",\"rect\":{\"x\":100,\"y\":100,\"width\":400,\"height\":300},"
                    "\"deco_rect\":{\"x\":0,\"y\":0,\"width\":400,\"height\":0},"
                    "\"visible\":true,\"nodes\":[],\"floating_nodes\":[]}";
    }
    return "{\"id\":1,\"type\":\"root\",\"nodes\":[{\"id\":2,\"type\":\"output\",\"name\":"
           "\"HEADLESS-1\",\"nodes\":[{\"id\":3,\"type\":\"workspace\",\"name\":\"1\","
           "\"nodes\":[],\"floating_nodes\":[" +
           floating + "]}]}]}";
}

// The type in a request's i3-style header: "i3-ipc", then the payload's length and the
// message's type, 32 bits each.
inline std::uint32_t TypeOf(const Received& request) {
    std::uint32_t type = 0;
    std::memcpy(&type, request.header.data() + 10, 4);
    return type;
}

// sway's stand-in, its requests recorded as their type and payload.
class StandIn : public SocketStandIn {
public:
    explicit StandIn(std::function<Answer(std::uint32_t type, const std::string& payload)> answer)
        : SocketStandIn({14, 6}, [answer = std::move(answer)](const Received& request) {
              return answer(TypeOf(request), request.payload);
          }) {}
    // Each request as its type in decimal, a space and its payload.
    std::vector<std::string> Requests() {
        std::vector<std::string> requests;
        for (const Received& r : Heard()) {
            requests.push_back(std::to_string(TypeOf(r)) + " " + r.payload);
        }
        return requests;
    }
};

// Answers as sway does, with a tree of these titles; `misbehave` may answer instead.
inline std::function<Answer(std::uint32_t, const std::string&)> AsSway(
    std::vector<std::string> titles,
    std::function<std::optional<Answer>(std::uint32_t)> misbehave = {}) {
    return [titles = std::move(titles), misbehave](std::uint32_t type, const std::string&) {
        if (misbehave) {
            if (std::optional<Answer> a = misbehave(type)) return *a;
        }
        if (type == kGetVersion) return Answer{Reply(type, "{\"major\":1,\"minor\":7}")};
        if (type == kGetTree) return Answer{Reply(type, Tree(titles))};
        return Answer{Reply(type, "[{\"success\":true}]")};
    };
}

}  // namespace peers
