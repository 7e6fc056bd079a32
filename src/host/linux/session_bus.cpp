// The session bus's name owner and method calls: sd-bus's calls with their messages
// and errors always released.
#include "host/linux/session_bus.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/failure.h"
#include "host/linux/session_env.h"

namespace quindarvel::bus {

std::string NameOwner(sd_bus* bus, const char* service, std::chrono::seconds patience) {
    // Released by hand before the raise below, so a raise leaks neither the reply nor the error.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::string owner;
    const char* name = nullptr;
    const int r =
        sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetNameOwner", &error, &reply, "s", service);
    // Copied into owner before the unref, since name points into the reply.
    if (r >= 0 && sd_bus_message_read(reply, "s", &name) >= 0 && name != nullptr) owner = name;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    // Only a timeout raises; a bus that says nobody owns the name gives an empty owner.
    if (r == -ETIMEDOUT) {
        RaiseFailure(FailureKind::EInOutError,
                     "The session bus did not answer within " + std::to_string(patience.count()) +
                         " seconds whether " + std::string(service) + " runs");
    }
    return owner;
}

// In the named session an absent owner is asked for again every 50 ms until it appears or the
// deadline passes; elsewhere one answer is final.
std::string AwaitedOwner(sd_bus* bus, const char* service, const char* who, const char* session,
                         const char* session_name, std::chrono::seconds patience) {
    const bool expected = SessionOf(session);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::string owner = NameOwner(bus, service, patience);
        // An owner found, or an owner not expected: either ends the wait.
        if (!owner.empty() || !expected) return owner;
        // Checked after each empty answer, so the last question may start just before the
        // deadline.
        if (std::chrono::steady_clock::now() >= deadline) {
            RaiseFailure(FailureKind::EInOutError,
                         std::string(who) + " did not appear on the session bus (" + service +
                             ") within " + std::to_string(patience.count()) +
                             " seconds, though this is a " + session_name + " session");
        }
        // The questions are 50 ms apart, so a patience of 2 seconds allows about 40 of them.
        usleep(50000);
    }
}

bool Call(sd_bus* bus, const char* service, const std::string& path, const char* interface,
          const char* method, const char* types, std::int32_t* answer, const char* first,
          const char* second) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r;
    // Which arguments are passed follows first and second, with second checked first; types must
    // describe the same count.
    if (second != nullptr) {
        r = sd_bus_call_method(bus, service, path.c_str(), interface, method, &error, &reply, types,
                               first, second);
    } else if (first != nullptr) {
        r = sd_bus_call_method(bus, service, path.c_str(), interface, method, &error, &reply, types,
                               first);
    } else {
        r = sd_bus_call_method(bus, service, path.c_str(), interface, method, &error, &reply,
                               nullptr);
    }
    // When answer is given, a reply that doesn't start with an int32 makes the call count as
    // failed.
    if (r >= 0 && answer != nullptr && sd_bus_message_read(reply, "i", answer) < 0) r = -1;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return r >= 0;
}

std::optional<std::string> CallForText(sd_bus* bus, const char* service, const std::string& path,
                                       const char* interface, const char* method,
                                       std::size_t limit) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const char* text = nullptr;
    std::optional<std::string> answer;
    if (sd_bus_call_method(bus, service, path.c_str(), interface, method, &error, &reply,
                           nullptr) >= 0 &&
        sd_bus_message_read(reply, "s", &text) >= 0 && text != nullptr) {
        // strnlen stops at limit, so a 10-byte answer with limit 4 keeps 4 bytes; the copy is made
        // before the reply is released, since text points into it.
        answer = std::string(text, strnlen(text, limit));
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return answer;
}

}  // namespace quindarvel::bus
