// The session bus as the Linux desktops use it, through sd-bus: who owns a service's
// name, and a method call on a service, each bounded by the connection's method-call
// timeout. Shared so that every desktop reached over the bus takes the service as a
// parameter instead of a copy of this plumbing.
#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quindarvel::bus {

// A method call's reply and error, released together whatever becomes of the call.
struct Reply {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* message = nullptr;
    Reply() = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() {
        sd_bus_message_unref(message);
        sd_bus_error_free(&error);
    }
};

// The unique name of the connection that owns `service`; empty when none does. A bus
// that takes the question and doesn't answer it within `patience` (the connection's
// timeout) raises EInOutError naming the service: something may be starting behind it,
// and the run reports it rather than passing the desktop over.
std::string NameOwner(sd_bus* bus, const char* service, std::chrono::seconds patience);

// A desktop's shell reached over the session bus: its bus name, who it is, and the
// session that calls itself its desktop (XDG_CURRENT_DESKTOP) and what to call that.
struct Shell {
    const char* service;       // "org.kde.KWin"
    const char* who;           // "KWin"
    const char* session;       // "KDE"
    const char* session_name;  // "Plasma"
};

// The user's session bus, its method calls bounded by `patience`, where `shell` owns its
// name there, and the owner's unique name in *owner; nullptr where there is no bus or
// no owner. In the shell's own session an owner not there yet is still starting (at
// sign-in, say) and is waited for, within the patience: EInOutError when it doesn't
// come, as when the bus doesn't answer.
sd_bus* OpenWithShell(const Shell& shell, std::chrono::seconds patience, std::string* owner);

// Calls `method` of `service`; true when it answered without an error. Takes up to two
// string arguments, as `types` says; an int32 answer goes to *answer when given.
bool Call(sd_bus* bus, const char* service, const std::string& path, const char* interface,
          const char* method, const char* types, std::int32_t* answer, const char* first = nullptr,
          const char* second = nullptr);

// Sends a call of `method`, with one string argument, to `service`, and asks for no
// answer: it is on its way (flushed to the bus) when this returns, and the caller
// waits for nothing. True when it could be sent.
bool Send(sd_bus* bus, const char* service, const std::string& path, const char* interface,
          const char* method, const char* argument);

// Calls `method`, which takes no arguments, of `service` for a string: its first `limit`
// bytes, or nullopt when the call failed or the answer is no string.
std::optional<std::string> CallForText(sd_bus* bus, const char* service, const std::string& path,
                                       const char* interface, const char* method,
                                       std::size_t limit);

}  // namespace quindarvel::bus
