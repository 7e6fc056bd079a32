// The sway host's socket: i3-style messages ("i3-ipc", the payload's length and the
// message type as native 32-bit integers, then the payload), one request at a time,
// each reply read in full before the next request. No events are subscribed to, so
// nothing but replies comes back. Replies wait at most kPatience: a sway that stops
// answering ends the run with a report rather than hanging it.
#include "host/sway_host.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/failure.h"

namespace quindarvel::sway {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0, kGetTree = 4, kGetVersion = 7;
constexpr int kPatienceSeconds = 5;

std::unique_ptr<Host> the_host;

void TakeDown() { the_host.reset(); }

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void Lost() {
    RaiseFailure(FailureKind::EInOutError, "sway stopped answering on its socket (SWAYSOCK)");
}

}  // namespace

Host* Host::Connect() {
    static bool tried = false;
    if (tried) return the_host.get();
    tried = true;
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) return nullptr;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    const timeval patience{kPatienceSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<Host> host(new Host(fd));
    std::string version;
    if (!host->Ask(kGetVersion, "", &version)) return nullptr;
    the_host = std::move(host);
    std::atexit(TakeDown);
    return the_host.get();
}

Host::~Host() { close(socket_); }

bool Host::Ask(std::uint32_t type, const std::string& payload, std::string* reply) {
    char header[sizeof kMagic + 8];
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header, kMagic, sizeof kMagic);
    std::memcpy(header + sizeof kMagic, &length, 4);
    std::memcpy(header + sizeof kMagic + 4, &type, 4);
    if (!WriteAll(socket_, header, sizeof header) ||
        !WriteAll(socket_, payload.data(), payload.size()) ||
        !ReadAll(socket_, header, sizeof header) ||
        std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        return false;
    }
    std::uint32_t size = 0;
    std::memcpy(&size, header + sizeof kMagic, 4);
    reply->resize(size);
    return ReadAll(socket_, reply->data(), size);
}

void Host::EnumWindows(EnumWindowsProc proc, void* context) {
    std::string tree;
    if (!Ask(kGetTree, "", &tree)) Lost();
    std::vector<Window> order = WindowsTopDown(tree);
    windows_.clear();
    for (const Window& w : order) windows_[w.id] = w;
    for (const Window& w : order) {
        if (!proc(w.id, context)) break;
    }
}

const std::string& Host::Title(WindowHandle window) {
    static const std::string none;
    const auto it = windows_.find(window);
    return it != windows_.end() ? it->second.title : none;
}

void Host::GetWindowRect(WindowHandle window, WindowRect* rect) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return;
    *rect = held_.Rect(window).value_or(it->second.outer);
}

std::int32_t Host::Style(WindowHandle window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return 0;
    std::uint32_t style = 0;
    if (it->second.visible) style |= kWsVisible;
    if (it->second.fullscreen) style |= kWsMaximize;
    return static_cast<std::int32_t>(style);
}

void Host::SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                        std::int32_t cy) {
    const auto it = windows_.find(window);
    // A tiled window's size is the layout's: it is left as it is.
    if (it == windows_.end() || !it->second.floating) return;
    held_.Hold({window, x, y, cx, cy});
}

// All in one request, each command naming its window; one that fails (its window went
// meanwhile) leaves the others done.
void Host::Finish() {
    std::string commands;
    for (const HeldPlacement& p : held_.Release()) {
        if (!commands.empty()) commands += "; ";
        commands += PlaceCommand(p.window, p.x, p.y, p.cx, p.cy);
    }
    if (commands.empty()) return;
    std::string reply;
    if (!Ask(kRunCommand, commands, &reply)) Lost();
}

}  // namespace quindarvel::sway
