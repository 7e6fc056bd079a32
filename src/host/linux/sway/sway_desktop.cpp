// sway's row: SWAYSOCK decides, and names the cause where sway isn't reached.
#include "host/linux/sway/sway_desktop.h"

#include <cstdlib>
#include <string>

#include "host/linux/session_env.h"
#include "host/linux/sway/sway_host.h"

namespace quindarvel::sway {
namespace {

const char* Socket() {
    const char* path = std::getenv("SWAYSOCK");
    return path != nullptr && *path != '\0' ? path : nullptr;
}

std::unique_ptr<DesktopHost> Connect() {
    if (Socket() == nullptr) return nullptr;
    return Host::Connect();
}

// Under sway the cause is its socket's variable, not the desktop.
std::string Absent() {
    if (const char* path = Socket()) {
        return "SWAYSOCK names no socket that sway listens on (" + std::string(path) + ")";
    }
    if (SessionOf("sway"))
        return "This is a sway session, but SWAYSOCK, which names sway's socket, is not set";
    return "";
}

}  // namespace

const DesktopRow kDesktop = {"sway", "sway", true, Connect, Absent, nullptr, nullptr};

}  // namespace quindarvel::sway
