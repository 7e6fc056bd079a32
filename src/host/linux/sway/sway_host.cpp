// The sway host's socket and its windows. One request at a time on SWAYSOCK (the
// exchange itself is sway_ipc.h's), each bounded by kPatience as a whole: a sway that
// stops answering, answers too slowly or sends more than any tree ends the run with a
// report rather than hanging it. A socket that takes the connection is sway's: from
// then on, nothing it does or fails to do makes the run fall back to another desktop.
#include "host/linux/sway/sway_host.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/failure.h"
#include "host/linux/sway/sway_ipc.h"

namespace quindarvel::sway {
namespace {

constexpr std::uint32_t kRunCommand = 0, kGetTree = 4, kGetVersion = 7;
constexpr auto kPatience = std::chrono::seconds(5);
// sway shows a rectangle asked for before the program has answered it, so only a while
// without change says the answer is in.
constexpr Settling kSettling{std::chrono::milliseconds(100), false, std::chrono::milliseconds(5)};

// The run's report for an exchange that failed.
[[noreturn]] void Unanswered(Exchange failed, std::uint32_t claimed) {
    std::string why;
    switch (failed) {
        case Exchange::kTimedOut:
            why = "sway did not answer on its socket (SWAYSOCK) within " +
                  std::to_string(kPatience.count()) + " seconds";
            break;
        case Exchange::kTooLong:
            why = "sway did not answer on its socket (SWAYSOCK): it claimed a reply of " +
                  std::to_string(claimed) + " bytes, more than any desktop's windows take";
            break;
        case Exchange::kNotSway:
            why =
                "sway did not answer on its socket (SWAYSOCK): what came back is not a "
                "reply of sway's";
            break;
        default:
            why = "sway stopped answering on its socket (SWAYSOCK)";
            break;
    }
    RaiseFailure(FailureKind::EInOutError, why);
}

}  // namespace

std::unique_ptr<Host> Host::Connect() {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) return nullptr;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // Bounds the connect itself, should sway's backlog be full.
    const timeval patience{kPatience.count(), 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    // No socket there, or nobody listening on it (a sway that has gone): not sway.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<Host> host(new Host(fd));
    // A sway still starting (a session signing in) is waited for, within the patience.
    std::string version;
    host->Ask(kGetVersion, "", &version);
    return host;
}

Host::Host(int socket) : ListedDesktop(kSettling), socket_(socket) {}

Host::~Host() { close(socket_); }

void Host::Ask(std::uint32_t type, const std::string& payload, std::string* reply) {
    std::uint32_t claimed = 0;
    const Exchange result = sway::Ask(socket_, type, payload, reply, kPatience, &claimed);
    if (result != Exchange::kAnswered) Unanswered(result, claimed);
}

// A floating window's size is held to its program's limits and sway's own.
std::vector<ListedWindow> Host::List() {
    std::string tree;
    Ask(kGetTree, "", &tree);
    std::vector<ListedWindow> listed;
    for (const Window& w : WindowsTopDown(tree)) {
        listed.push_back({w.id,
                          w.title,
                          w.outer,
                          w.visible ? kWsVisible : 0u,
                          {!w.floating, w.fullscreen, w.floating}});
    }
    return listed;
}

// All in one request, each command naming its window; one that fails (its window went
// meanwhile) leaves the others done. sway's answer says nothing of the windows.
std::vector<ListedWindow> Host::Place(const std::vector<HeldPlacement>& held) {
    std::string commands;
    for (const HeldPlacement& p : held) {
        if (!commands.empty()) commands += "; ";
        commands += PlaceCommand(p.window, p.x, p.y, p.cx, p.cy);
    }
    if (commands.empty()) return {};
    std::string reply;
    Ask(kRunCommand, commands, &reply);
    return {};
}

}  // namespace quindarvel::sway
