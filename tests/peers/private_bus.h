// A private session bus for the peer tests: a dbus-daemon of the test's own, so that
// what the run finds on the bus is only what the test put there.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace peers {

// Started by the constructor, taken down by the destructor.
class PrivateBus {
public:
    PrivateBus() {
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (out == nullptr) throw std::runtime_error("dbus-daemon did not start");
        char line[512];
        if (std::fgets(line, sizeof line, out) != nullptr) address_ = line;
        if (std::fgets(line, sizeof line, out) != nullptr) pid_ = std::atoi(line);
        pclose(out);
        while (!address_.empty() && address_.back() == '\n') address_.pop_back();
        if (address_.empty() || pid_ <= 0) throw std::runtime_error("dbus-daemon gave no address");
    }
    ~PrivateBus() { kill(pid_, SIGTERM); }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = 0;
};

}  // namespace peers
