// The advice a run gives on a GNOME Shell without a working extension. Every path to it
// says what to run, in the words a user types: install, enable, log out and in (GNOME
// Shell loads an extension only when the session starts). What the Shell says of a
// failed load is quoted, held to a line of printable text.
#include "host/linux/gnome/gnome_extension.h"

#include <algorithm>

#include "base/plain_text.h"

namespace quindarvel::gnome {
namespace {

constexpr std::size_t kMostQuoted = 200;

std::string Install(std::optional<int> major, std::string_view folder, bool force) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    return std::string("gnome-extensions install ") + (force ? "--force " : "") + path +
           PackageFor(major);
}

}  // namespace

std::optional<int> ShellMajor(std::string_view version) {
    int major = 0;
    std::size_t digits = 0;
    for (; digits < version.size() && digits < 4; ++digits) {
        const char c = version[digits];
        if (c < '0' || c > '9') break;
        major = major * 10 + (c - '0');
    }
    if (digits == 0) return std::nullopt;
    return major;
}

std::string PackageFor(std::optional<int> major) {
    return major && *major <= 44 ? "quindarvel-gnome43.shell-extension.zip"
                                 : "quindarvel-gnome45.shell-extension.zip";
}

std::string Advice(const ExtensionInfo& extension, std::optional<std::uint32_t> protocol,
                   std::optional<int> shell_major, std::string_view folder) {
    const std::string enable = std::string("gnome-extensions enable ") + kUuid;
    const std::string shell =
        shell_major ? "GNOME Shell " + std::to_string(*shell_major) : std::string("GNOME Shell");
    if (protocol) {
        return "quindarvel's GNOME Shell extension is of another version than this quindarvel "
               "(it speaks protocol " +
               std::to_string(*protocol) + ", this quindarvel " + std::to_string(kProtocol) +
               "): install the one beside this quindarvel with `" +
               Install(shell_major, folder, true) + "`, then log out and in";
    }
    // Where no package of the extension can load, installing one is no advice.
    if (shell_major && (*shell_major < kOldestShell || *shell_major > kNewestShell)) {
        return "quindarvel's GNOME Shell extension is made for GNOME Shell " +
               std::to_string(kOldestShell) + " to " + std::to_string(kNewestShell) +
               ", and this is " + shell + ": on it, quindarvel can't reach the windows";
    }
    if (!extension.installed || extension.state == 99) {
        return shell +
               " runs without quindarvel's extension, which lets quindarvel reach its "
               "windows: install it with `" +
               Install(shell_major, folder, false) + "`, enable it with `" + enable +
               "`, then log out and in";
    }
    switch (extension.state) {
        case 2:
            return "quindarvel's GNOME Shell extension is installed but not enabled: enable it "
                   "with `" +
                   enable + "` (if it was installed during this session, log out and in too)";
        case 3:
            return "quindarvel's GNOME Shell extension did not load in " + shell +
                   (extension.error.empty()
                        ? ""
                        : " (" + PrintableLine(extension.error, kMostQuoted) + ")") +
                   ": install the package made for it with `" + Install(shell_major, folder, true) +
                   "`, then log out and in";
        case 4:
            return "quindarvel's GNOME Shell extension installed here is not made for " + shell +
                   ": install the package made for it with `" + Install(shell_major, folder, true) +
                   "`, then log out and in";
        default:
            return "quindarvel's GNOME Shell extension is installed, but " + shell +
                   " has not loaded it: log out and in (GNOME Shell loads an extension "
                   "installed during a session at the next one)";
    }
}

}  // namespace quindarvel::gnome
