// GNOME Shell's bus work, through sd-bus, and its row in the table of desktops (there
// when a Wayland session's bus has org.gnome.Shell; no error box of its own). The extension's
// object is asked which protocol it speaks before anything else; a Shell without it is asked what
// it knows of the extension, so that the report says what to run. Every call is bounded by the
// connection's timeout, and an answer is read only in the shape the protocol gives.
#include "host/linux/gnome/gnome_desktop.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "base/failure.h"
#include "host/linux/desktop_table.h"
#include "host/linux/gnome/gnome_extension.h"
#include "host/linux/services/session_bus.h"

namespace quindarvel::gnome {
namespace {

constexpr const char* kShell = "org.gnome.Shell";
// How long the extension waits for placed windows to show their frames.
constexpr std::uint32_t kPlacingMs = 1000;
// The extension answers a placement once the windows show their frames.
constexpr ListedTraits kTraits{"GNOME Shell", kShownOnceTaken, kFrameBounds};
// More windows than any desktop has: an answer claiming more is not read.
constexpr std::size_t kMostWindows = 65536;

// The folder quindarvel's packages lie in: this program's own.
std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash);
}

// What the Shell says of the extension: an empty dictionary for one it doesn't know.
ExtensionInfo Info(sd_bus* bus) {
    ExtensionInfo info;
    bus::Reply r;
    if (sd_bus_call_method(bus, kShell, "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                           "GetExtensionInfo", &r.error, &r.message, "s", kUuid) < 0 ||
        sd_bus_message_enter_container(r.message, 'a', "{sv}") < 0) {
        return info;
    }
    while (sd_bus_message_enter_container(r.message, 'e', "sv") > 0) {
        info.installed = true;
        const char* key = nullptr;
        const char* contents = nullptr;
        if (sd_bus_message_read(r.message, "s", &key) < 0 ||
            sd_bus_message_peek_type(r.message, nullptr, &contents) < 0 || contents == nullptr) {
            break;
        }
        const std::string type = contents;
        if (std::strcmp(key, "state") == 0 && type == "d") {
            double state = 0;
            sd_bus_message_read(r.message, "v", "d", &state);
            if (state >= 0 && state < 1000) info.state = static_cast<int>(state);
        } else if (std::strcmp(key, "error") == 0 && type == "s") {
            const char* error = nullptr;
            sd_bus_message_read(r.message, "v", "s", &error);
            if (error != nullptr) info.error = error;
        } else {
            sd_bus_message_skip(r.message, "v");
        }
        sd_bus_message_exit_container(r.message);
    }
    return info;
}

std::optional<int> Major(sd_bus* bus) {
    char* version = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::optional<int> major;
    if (sd_bus_get_property_string(bus, kShell, "/org/gnome/Shell", kShell, "ShellVersion", &error,
                                   &version) >= 0 &&
        version != nullptr) {
        major = ShellMajor(version);
    }
    free(version);
    sd_bus_error_free(&error);
    return major;
}

}  // namespace

std::unique_ptr<GnomeDesktop> GnomeDesktop::Connect() {
    std::string owner;
    sd_bus* bus = bus::OpenWithShell({kShell, "GNOME Shell", "GNOME", "GNOME"}, kPatience, &owner);
    if (bus == nullptr) return nullptr;
    try {
        bus::Reply r;
        std::uint32_t protocol = 0;
        const int called = sd_bus_call_method(bus, kShell, kObject, kInterface, "Protocol",
                                              &r.error, &r.message, "");
        if (called == -ETIMEDOUT) {
            quindarvel::Unanswered(kTraits.speaker, "answer on quindarvel's extension in time");
        }
        const bool answered = called >= 0 && sd_bus_message_read(r.message, "u", &protocol) >= 0;
        if (answered && protocol == kProtocol) {
            return std::unique_ptr<GnomeDesktop>(new GnomeDesktop(bus));
        }
        RaiseFailure(FailureKind::EInOutError,
                     Advice(Info(bus), answered ? std::optional(protocol) : std::nullopt,
                            Major(bus), OwnFolder()));
    } catch (...) {
        sd_bus_flush_close_unref(bus);
        throw;
    }
}

GnomeDesktop::GnomeDesktop(sd_bus* bus) : ListedDesktop(kTraits), bus_(bus) {}

GnomeDesktop::~GnomeDesktop() { sd_bus_flush_close_unref(bus_); }

std::vector<DesktopWindow> GnomeDesktop::Read(sd_bus_message* reply) {
    std::vector<DesktopWindow> listed;
    if (sd_bus_message_enter_container(reply, 'a', "(tsiiiiu)") < 0) {
        Unanswered("list the windows in the form quindarvel reads");
    }
    for (;;) {
        std::uint64_t id = 0;
        const char* title = nullptr;
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        std::uint32_t flags = 0;
        const int r =
            sd_bus_message_read(reply, "(tsiiiiu)", &id, &title, &x, &y, &width, &height, &flags);
        if (r == 0) break;
        if (r < 0 || listed.size() == kMostWindows) {
            Unanswered("list the windows in the form quindarvel reads");
        }
        std::uint32_t style = (flags & kMinimized) != 0 ? kWsMinimize
                              : (flags & kHidden) != 0  ? 0
                                                        : kWsVisible;
        if ((flags & kMaximized) != 0) style |= kWsMaximize;
        const WindowRect outer{x, y, Clamped(std::int64_t{x} + width),
                               Clamped(std::int64_t{y} + height)};
        // Every window's size is held to its program's limits (a terminal's cells too).
        listed.push_back({std::to_string(id),
                          title != nullptr ? title : "",
                          outer,
                          style,
                          {false, (flags & kFullScreen) != 0, true, true}});
    }
    return listed;
}

std::vector<DesktopWindow> GnomeDesktop::List() {
    bus::Reply r;
    if (sd_bus_call_method(bus_, kShell, kObject, kInterface, "List", &r.error, &r.message, "") <
        0) {
        Unanswered("list the windows through quindarvel's extension");
    }
    return Read(r.message);
}

// Each id is one this desktop listed: the Shell's number, in decimal.
std::vector<DesktopWindow> GnomeDesktop::Place(const std::vector<IdPlacement>& placements) {
    sd_bus_message* call = nullptr;
    bus::Reply r;
    int result = sd_bus_message_new_method_call(bus_, &call, kShell, kObject, kInterface, "Place");
    if (result >= 0) result = sd_bus_message_open_container(call, 'a', "(tiiii)");
    for (const auto& [id, p] : placements) {
        if (result < 0) break;
        std::uint64_t number = 0;
        std::from_chars(id.data(), id.data() + id.size(), number);
        result = sd_bus_message_append(call, "(tiiii)", number, p.x, p.y, p.cx, p.cy);
    }
    if (result >= 0) result = sd_bus_message_close_container(call);
    if (result >= 0) result = sd_bus_message_append(call, "u", kPlacingMs);
    if (result >= 0) result = sd_bus_call(bus_, call, 0, &r.error, &r.message);
    sd_bus_message_unref(call);
    if (result < 0) Unanswered("place the windows through quindarvel's extension");
    return Read(r.message);
}

const DesktopRow kRow = {"gnome",        "GNOME", true,   ConnectInWaylandSession<GnomeDesktop>,
                         NothingMissing, nullptr, nullptr};

}  // namespace quindarvel::gnome
