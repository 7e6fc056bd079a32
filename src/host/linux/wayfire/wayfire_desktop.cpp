// wayfire's socket and its windows, and its row in the table of desktops: WAYFIRE_SOCKET
// decides, and where wayfire runs without it, or without the plugin quindarvel needs,
// the report says what to add to wayfire's configuration; no error box of its own. One
// request at a time, each bounded by kPatience as a whole: a wayfire that stops
// answering, answers too slowly or sends more than any list ends the run with a report.
// A socket that takes the connection is wayfire's: from then on, nothing it does or
// fails to do makes the run fall back to another desktop.
#include "host/linux/wayfire/wayfire_desktop.h"

#include <unistd.h>

#include <algorithm>

#include "base/failure.h"
#include "host/linux/desktop_table.h"
#include "host/linux/services/session_env.h"
#include "host/linux/wayfire/wayfire_ipc.h"

namespace quindarvel::wayfire {
namespace {

// wayfire shows the rectangle asked for before the program has answered it.
constexpr ListedTraits kTraits{"wayfire", kShownBeforeTaken, {}};

// Where wayfire's plugins are named, for the reports that say what to add.
constexpr const char* kWhere =
    "to the plugins of the [core] section of wayfire's configuration (~/.config/wayfire.ini)";

}  // namespace

std::unique_ptr<WayfireDesktop> WayfireDesktop::Connect() {
    // No socket there, or nobody listening on it (a wayfire that has gone): not wayfire.
    const int fd = ConnectUnixSocket(SessionValue(kSocket), kPatience);
    if (fd < 0) return nullptr;
    std::unique_ptr<WayfireDesktop> wayfire(new WayfireDesktop(fd));
    // A wayfire still starting is waited for, within the patience; its answer says
    // which plugins answer on the socket.
    const auto methods = ReadMethods(wayfire->Ask(Request(kListMethods)));
    if (!methods) wayfire->Unanswered("list its methods in the form quindarvel reads");
    const auto has = [&](const char* method) {
        return std::find(methods->begin(), methods->end(), method) != methods->end();
    };
    if (!has(kListViews) || !has(kConfigureView)) {
        RaiseFailure(FailureKind::EInOutError,
                     std::string("wayfire runs without its plugin ipc-rules, through which "
                                 "quindarvel lists and places windows: add ipc-rules ") +
                         kWhere + ", then restart wayfire");
    }
    return wayfire;
}

WayfireDesktop::WayfireDesktop(int socket) : ListedDesktop(kTraits), socket_(socket) {}

WayfireDesktop::~WayfireDesktop() { close(socket_); }

std::string WayfireDesktop::Ask(const std::string& request) {
    std::string reply;
    std::uint32_t claimed = 0;
    const Exchange result = wayfire::Ask(socket_, request, &reply, kPatience, &claimed);
    if (result != Exchange::kAnswered) {
        RaiseExchangeFailure(kTraits.speaker, kSocket, result, claimed, kPatience);
    }
    return reply;
}

std::vector<DesktopWindow> WayfireDesktop::List() {
    auto windows = ReadViews(Ask(Request(kListViews)));
    if (!windows) Unanswered("list its windows in the form quindarvel reads");
    return std::move(*windows);
}

// wayfire takes one view at a time, each answered at once; a view gone meanwhile
// leaves the others placed. wayfire's answers say nothing of the windows.
std::vector<DesktopWindow> WayfireDesktop::Place(const std::vector<IdPlacement>& placements) {
    for (const IdPlacement& p : placements) {
        const Answer answer = ReadAnswer(Ask(ConfigureRequest(p)));
        if (answer.ok || answer.gone) continue;
        Unanswered("place a window" +
                   (answer.error.empty() ? std::string() : " (it said: " + answer.error + ")"));
    }
    return {};
}

namespace {

// Only wayfire's plugin "ipc" sets its socket's variable: without it, a wayfire session
// is told by XDG_CURRENT_DESKTOP (wayfire 0.10 names itself there) or by
// WAYFIRE_CONFIG_FILE, which every wayfire gives the programs it starts.
std::string Absent() {
    if (std::string there = NoSocketThere(WayfireDesktop::kSocket, "wayfire"); !there.empty()) {
        return there;
    }
    if (SessionOf("wayfire") || SessionValue("WAYFIRE_CONFIG_FILE") != nullptr) {
        return std::string(
                   "This is a wayfire session without its IPC (WAYFIRE_SOCKET is not "
                   "set): add ipc and ipc-rules ") +
               kWhere + ", then restart wayfire";
    }
    return "";
}

}  // namespace

const DesktopRow kRow = {"wayfire", "wayfire", true,   ConnectNamedSocket<WayfireDesktop>,
                         Absent,    nullptr,   nullptr};

}  // namespace quindarvel::wayfire
