// A display of the test's own standing in front of the real one: it listens where an X
// display of a free number would (/tmp/.X11-unix/X<n>) and passes each connection's
// bytes on to the display DISPLAY names and back, until the test has it misbehave as a
// server that stopped (it takes the bytes and answers nothing, perhaps in the middle of
// a reply) or one that went away (it closes every connection). Header-only, for the X11
// suite's tests of a run whose server fails it.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace x11 {

class DisplayProxy {
public:
    // kCutMidReply passes on the next bytes from the server but their last, then falls
    // silent: a server stopped in the middle of a reply.
    enum class Mode { kPassing, kCutMidReply, kSilent, kClosed };

    explicit DisplayProxy(Mode mode) : mode_(mode) {
        const char* real = std::getenv("DISPLAY");
        if (real == nullptr || real[0] != ':') throw std::runtime_error("no local DISPLAY");
        real_ = "/tmp/.X11-unix/X" + std::string(real + 1).substr(0, std::strcspn(real + 1, "."));
        for (int n = 600; n < 700 && listener_ < 0; ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            struct stat st {};
            if (lstat(path.c_str(), &st) == 0) continue;
            const int fd = Unix(path, true);
            if (fd < 0) continue;
            listener_ = fd;
            path_ = path;
            display_ = ":" + std::to_string(n);
        }
        if (listener_ < 0) throw std::runtime_error("no free display number for the proxy");
        thread_ = std::thread([this] { Serve(); });
    }
    ~DisplayProxy() {
        stop_ = true;
        thread_.join();
        close(listener_);
        unlink(path_.c_str());
    }
    DisplayProxy(const DisplayProxy&) = delete;
    DisplayProxy& operator=(const DisplayProxy&) = delete;

    // What DISPLAY is set to for a program to reach the display through the proxy.
    const std::string& display() const { return display_; }
    // From now on, behaves as the mode says.
    void Become(Mode mode) { mode_ = mode; }

private:
    static int Unix(const std::string& path, bool listen_there) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const auto* a = reinterpret_cast<const sockaddr*>(&address);
        const bool ok = listen_there ? bind(fd, a, sizeof address) == 0 && listen(fd, 8) == 0
                                     : connect(fd, a, sizeof address) == 0;
        if (!ok) {
            close(fd);
            return -1;
        }
        return fd;
    }

    void Serve() {
        std::vector<std::pair<int, int>> pairs;  // client, server
        while (!stop_) {
            if (mode_ == Mode::kClosed) {
                for (const auto& [client, server] : pairs) {
                    close(client);
                    close(server);
                }
                pairs.clear();
            }
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const auto& [client, server] : pairs) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 20) <= 0) continue;
            if ((fds[0].revents & POLLIN) != 0) {
                const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (mode_ == Mode::kClosed) {
                    close(client);
                } else if (client >= 0) {
                    pairs.emplace_back(client, Unix(real_, false));
                }
            }
            std::vector<std::pair<int, int>> open;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                const auto [client, server] = pairs[i];
                bool ended = server < 0;
                for (const auto& [from, to, revents] :
                     {std::tuple{client, server, fds[1 + 2 * i].revents},
                      std::tuple{server, client, fds[2 + 2 * i].revents}}) {
                    if (ended || (revents & (POLLIN | POLLHUP)) == 0) continue;
                    char buffer[65536];
                    const ssize_t n = read(from, buffer, sizeof buffer);
                    ended = n <= 0;
                    // A silent server takes what it is sent and answers nothing.
                    if (n > 0 && mode_ == Mode::kPassing) Write(to, buffer, n);
                    if (n > 1 && mode_ == Mode::kCutMidReply && from == server) {
                        Write(to, buffer, n - 1);
                        mode_ = Mode::kSilent;
                    } else if (n > 0 && mode_ == Mode::kCutMidReply) {
                        Write(to, buffer, n);
                    }
                }
                if (ended) {
                    close(client);
                    if (server >= 0) close(server);
                } else {
                    open.emplace_back(client, server);
                }
            }
            pairs = std::move(open);
        }
        for (const auto& [client, server] : pairs) {
            close(client);
            close(server);
        }
    }

    // Passes bytes on, waiting at most a second for room: a proxy stuck writing to one
    // side would stop passing on everything else (a server grabbed by one client stops
    // reading another's requests).
    static void Write(int fd, const char* data, ssize_t n) {
        while (n > 0) {
            pollfd out = {fd, POLLOUT, 0};
            if (poll(&out, 1, 1000) <= 0) return;
            const ssize_t w =
                send(fd, data, static_cast<std::size_t>(n), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (w <= 0) return;
            data += w;
            n -= w;
        }
    }

    std::atomic<Mode> mode_;
    std::atomic<bool> stop_{false};
    std::string real_, path_, display_;
    int listener_ = -1;
    std::thread thread_;
};

}  // namespace x11
