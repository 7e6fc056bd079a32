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
// How long placed windows are given to settle at the end of the run, and how long they
// must hold still for that: sway shows a rectangle asked for before the program has
// answered it, so only a while without change says the answer is in.
constexpr auto kPlacing = std::chrono::seconds(1);
constexpr auto kStill = std::chrono::milliseconds(100);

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

Host::~Host() { close(socket_); }

void Host::Ask(std::uint32_t type, const std::string& payload, std::string* reply) {
    std::uint32_t claimed = 0;
    const Exchange result = sway::Ask(socket_, type, payload, reply, kPatience, &claimed);
    if (result != Exchange::kAnswered) Unanswered(result, claimed);
}

void Host::EnumWindows(EnumWindowsProc proc, void* context) {
    std::string tree;
    Ask(kGetTree, "", &tree);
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
    return it->second.visible ? static_cast<std::int32_t>(kWsVisible) : 0;
}

WindowStates Host::States(WindowHandle window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return {};
    // A floating window's size is held to its program's limits and sway's own.
    return {!it->second.floating, it->second.fullscreen, it->second.floating};
}

WindowRect Host::RectAfterPlacement(WindowHandle window, std::int32_t x, std::int32_t y,
                                    std::int32_t cx, std::int32_t cy) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return PlacedRect(x, y, cx, cy);
    // A tiled window's size is the layout's: it is left as it is. A full-screen floating
    // one keeps filling its screen, but sway takes the placement as the rectangle it
    // reports and returns to when it leaves full screen.
    if (!it->second.floating) return held_.Rect(window).value_or(it->second.outer);
    return PlacedOuter(x, y, cx, cy);
}

void Host::SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                        std::int32_t cy) {
    const auto it = windows_.find(window);
    if (it == windows_.end() || !it->second.floating) return;
    held_.Hold({window, x, y, cx, cy, RectAfterPlacement(window, x, y, cx, cy)});
}

// All in one request, each command naming its window; one that fails (its window went
// meanwhile) leaves the others done.
void Host::Place(const std::vector<HeldPlacement>& held) {
    std::string commands;
    for (const HeldPlacement& p : held) {
        if (!commands.empty()) commands += "; ";
        commands += PlaceCommand(p.window, p.x, p.y, p.cx, p.cy);
    }
    if (commands.empty()) return;
    std::string reply;
    Ask(kRunCommand, commands, &reply);
}

std::unordered_map<WindowHandle, WindowRect> Host::Settled(const std::vector<HeldPlacement>& held) {
    const auto start = std::chrono::steady_clock::now();
    std::unordered_map<WindowHandle, WindowRect> last;
    auto still_since = start;
    for (bool first = true;; first = false) {
        std::string tree;
        Ask(kGetTree, "", &tree);
        std::unordered_map<WindowHandle, WindowRect> now;
        for (const Window& w : WindowsTopDown(tree)) {
            for (const HeldPlacement& p : held) {
                if (p.window == w.id) now[w.id] = w.outer;
            }
        }
        const auto at = std::chrono::steady_clock::now();
        if (first || now != last) {
            last = std::move(now);
            still_since = at;
        } else if (at - still_since >= kStill) {
            return last;
        }
        if (at - start >= kPlacing) return last;
        usleep(5000);
    }
}

// sway shows the rectangle asked for at once, then the one granted once the program
// answers (keeping the top-left corner asked for); a window granted another size is
// placed once more, at that size, centred where the rules put it. The second placement
// comes after the program's answer, which sway would otherwise drop it for.
void Host::Finish() {
    const std::vector<HeldPlacement> held = held_.Release();
    if (held.empty()) return;
    Place(held);
    const std::unordered_map<WindowHandle, WindowRect> granted = Settled(held);
    std::vector<HeldPlacement> again;
    for (const HeldPlacement& p : held) {
        const auto it = granted.find(p.window);
        if (it == granted.end()) continue;
        if (const auto centred = CentredOnGranted(p, it->second)) again.push_back(*centred);
    }
    Place(again);
}

}  // namespace quindarvel::sway
