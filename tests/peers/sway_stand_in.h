// A stand-in for sway's socket, for the peer tests: it listens where SWAYSOCK will point,
// answers as sway does, with a tree of floating windows of the test's titles, and lets a
// test make it misbehave, request by request. It holds no expectations of its own; what
// a run must make of it is in sway_stand_in_test.cpp.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support.h"

namespace peers {

using namespace std::chrono_literals;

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

// What the stand-in does with a request: the bytes to send, at once or one at a time
// with a pause between them, after a delay, and then perhaps close the socket; or
// nothing at all.
struct Answer {
    std::string bytes;
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds between_bytes{0};
    bool silent = false;
    bool close = false;
};

// A listening socket in a folder of its own, served by a thread: one connection, its
// requests answered by `answer` in turn, until the client closes it.
class StandIn {
public:
    explicit StandIn(std::function<Answer(std::uint32_t type, const std::string& payload)> answer)
        : answer_(std::move(answer)) {
        path_ = (folder_.path() / "sway-ipc.sock").string();
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0) {
            throw std::runtime_error("the stand-in could not listen");
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~StandIn() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    const std::string& path() const { return path_; }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Waits up to `patience` for fd to be readable; false when stopping or out of time.
    bool Readable(int fd, std::chrono::milliseconds patience) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }
    bool ReadAll(int fd, char* data, std::size_t size) {
        while (size > 0) {
            if (!Readable(fd, 30s)) return false;
            const ssize_t n = recv(fd, data, size, 0);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    void Serve() {
        if (!Readable(listener_, 30s)) return;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        for (;;) {
            char header[14];
            if (!ReadAll(fd, header, sizeof header)) break;
            std::uint32_t length = 0, type = 0;
            std::memcpy(&length, header + 6, 4);
            std::memcpy(&type, header + 10, 4);
            std::string payload(length, '\0');
            if (!ReadAll(fd, payload.data(), length)) break;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(std::to_string(type) + " " + payload);
            }
            const Answer a = answer_(type, payload);
            if (a.silent) {
                while (Readable(fd, 30s)) {
                    char c;
                    if (recv(fd, &c, 1, 0) <= 0) break;
                }
                break;
            }
            std::this_thread::sleep_for(a.delay);
            bool sent = true;
            if (a.between_bytes.count() == 0) {
                sent = send(fd, a.bytes.data(), a.bytes.size(), MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(a.bytes.size());
            } else {
                for (std::size_t i = 0; sent && i < a.bytes.size() && !stop_; ++i) {
                    sent = send(fd, &a.bytes[i], 1, MSG_NOSIGNAL) == 1;
                    std::this_thread::sleep_for(a.between_bytes);
                }
            }
            if (!sent || a.close) break;
        }
        close(fd);
    }

    e2e::Folder folder_;
    std::string path_;
    int listener_ = -1;
    std::function<Answer(std::uint32_t, const std::string&)> answer_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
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
