// A stand-in for a compositor's IPC socket, for the peer tests: it listens in a folder
// of its own, takes one connection, reads each request framed as the compositor frames
// them and answers it as the test says, request by request, at once or late, whole or
// a byte at a time, or not at all. The compositors' own stand-ins (sway_stand_in.h,
// wayfire_stand_in.h) say what a request is and how it is answered; no expectations
// here.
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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support.h"

namespace peers {

using namespace std::chrono_literals;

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

// How a compositor frames a message: a header of `header` bytes, in which the length
// of the payload after it stands at `length_at`, 32 bits, the low byte first.
struct Framing {
    std::size_t header;
    std::size_t length_at;
};

// A request as the stand-in read it.
struct Received {
    std::string header;
    std::string payload;
};

// A listening socket served by a thread: one connection, its requests answered by
// `answer` in turn, until the client closes it.
class SocketStandIn {
public:
    using Answerer = std::function<Answer(const Received&)>;

    SocketStandIn(Framing framing, Answerer answer)
        : framing_(framing), answer_(std::move(answer)) {
        path_ = (folder_.path() / "ipc.sock").string();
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
    ~SocketStandIn() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    SocketStandIn(const SocketStandIn&) = delete;
    SocketStandIn& operator=(const SocketStandIn&) = delete;

    const std::string& path() const { return path_; }
    // The requests read so far, in their order.
    std::vector<Received> Heard() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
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
            Received request;
            request.header.resize(framing_.header);
            if (!ReadAll(fd, request.header.data(), framing_.header)) break;
            std::uint32_t length = 0;
            for (int i = 3; i >= 0; --i) {
                length = (length << 8) |
                         static_cast<unsigned char>(request.header[framing_.length_at + i]);
            }
            request.payload.resize(length);
            if (!ReadAll(fd, request.payload.data(), length)) break;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                heard_.push_back(request);
            }
            const Answer a = answer_(request);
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
    Framing framing_;
    Answerer answer_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Received> heard_;
    std::thread thread_;
};

}  // namespace peers
