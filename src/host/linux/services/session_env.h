// What the session's environment says of its desktop, for the Linux desktops that pick or
// wait for one: no desktop is asked here.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace quindarvel {

// The value of the environment variable, or nullptr where it is unset or empty (which
// names nothing: a display, a socket, a desktop).
inline const char* SessionValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Whether XDG_CURRENT_DESKTOP, a list separated by colons, names the desktop ("KDE",
// "sway").
inline bool SessionOf(std::string_view desktop) {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktops == nullptr) return false;
    const std::string_view list(desktops);
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (list.substr(start, end - start) == desktop) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace quindarvel
