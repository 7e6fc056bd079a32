// sway's socket and its windows, and its row in the table of desktops: SWAYSOCK
// decides, and names the cause where sway isn't reached; no error box of its own. One request at a
// time on SWAYSOCK (the exchange itself is sway_ipc.h's), each bounded by kPatience as a whole: a
// sway that stops answering, answers too slowly or sends more than any tree ends the run with a
// report rather than hanging it. A socket that takes the connection is sway's: from
// then on, nothing it does or fails to do makes the run fall back to another desktop.
#include "host/linux/sway/sway_desktop.h"

#include <unistd.h>

#include <chrono>
#include <memory>

#include "base/failure.h"
#include "host/linux/desktop_table.h"
#include "host/linux/services/session_env.h"
#include "host/linux/sway/sway_ipc.h"
#include "host/linux/sway/sway_tree.h"

namespace quindarvel::sway {
namespace {

constexpr std::uint32_t kRunCommand = 0, kGetTree = 4, kGetVersion = 7;
// sway shows the rectangle asked for before the program has answered it.
constexpr ListedTraits kTraits{"sway", kShownBeforeTaken, {}};

}  // namespace

std::unique_ptr<SwayDesktop> SwayDesktop::Connect() {
    // No socket there, or nobody listening on it (a sway that has gone): not sway.
    const int fd = ConnectUnixSocket(SessionValue(kSocket), kPatience);
    if (fd < 0) return nullptr;
    std::unique_ptr<SwayDesktop> sway(new SwayDesktop(fd));
    // A sway still starting (a session signing in) is waited for, within the patience.
    std::string version;
    sway->Ask(kGetVersion, "", &version);
    return sway;
}

SwayDesktop::SwayDesktop(int socket) : ListedDesktop(kTraits), socket_(socket) {}

SwayDesktop::~SwayDesktop() { close(socket_); }

void SwayDesktop::Ask(std::uint32_t type, const std::string& payload, std::string* reply) {
    std::uint32_t claimed = 0;
    const Exchange result = sway::Ask(socket_, type, payload, reply, kPatience, &claimed);
    if (result != Exchange::kAnswered) {
        RaiseExchangeFailure(kTraits.speaker, kSocket, result, claimed, kPatience);
    }
}

std::vector<DesktopWindow> SwayDesktop::List() {
    std::string tree;
    Ask(kGetTree, "", &tree);
    return WindowsTopDown(tree);
}

// All in one request, each command naming its window; one that fails (its window went
// meanwhile) leaves the others done. sway's answer says nothing of the windows.
std::vector<DesktopWindow> SwayDesktop::Place(const std::vector<IdPlacement>& placements) {
    std::string commands;
    for (const IdPlacement& p : placements) {
        if (!commands.empty()) commands += "; ";
        commands += PlaceCommand(p);
    }
    if (commands.empty()) return {};
    std::string reply;
    Ask(kRunCommand, commands, &reply);
    return {};
}

namespace {

std::string Absent() {
    if (std::string there = NoSocketThere(SwayDesktop::kSocket, "sway"); !there.empty()) {
        return there;
    }
    if (SessionOf("sway"))
        return "This is a sway session, but SWAYSOCK, which names sway's socket, is not set";
    return "";
}

}  // namespace

const DesktopRow kRow = {"sway", "sway",  true,   ConnectNamedSocket<SwayDesktop>,
                         Absent, nullptr, nullptr};

}  // namespace quindarvel::sway
