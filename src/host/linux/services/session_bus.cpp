// The session bus's name owner and method calls: sd-bus's calls with their messages
// and errors always released (Reply).
#include "host/linux/services/session_bus.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/failure.h"
#include "host/linux/services/session_env.h"

namespace quindarvel::bus {

// Asks the bus daemon within the connection's method-call timeout; any other failure, as when
// nobody owns the name, leaves the answer empty.
std::string NameOwner(sd_bus* bus, const char* service, std::chrono::seconds patience) {
    // Released on every way out, the raise below included.
    Reply reply;
    std::string owner;
    const char* name = nullptr;
    const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetNameOwner", &reply.error,
                                     &reply.message, "s", service);
    if (r >= 0 && sd_bus_message_read(reply.message, "s", &name) >= 0 && name != nullptr) {
        owner = name;
    }
    // Only a timeout raises: the bus took the question and gave no answer, unlike a bus that says
    // nobody owns the name.
    if (r == -ETIMEDOUT) {
        RaiseFailure(FailureKind::EInOutError,
                     "The session bus did not answer within " + std::to_string(patience.count()) +
                         " seconds whether " + std::string(service) + " runs");
    }
    return owner;
}

sd_bus* OpenWithShell(const Shell& shell, std::chrono::seconds patience, std::string* owner) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return nullptr;
    // sd-bus takes the timeout in microseconds, so a patience of 2 seconds becomes 2000000.
    sd_bus_set_method_call_timeout(bus, std::chrono::microseconds(patience).count());
    try {
        // Read once, before the loop: whether an absent owner is still starting and worth waiting
        // for.
        const bool expected = SessionOf(shell.session);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            *owner = NameOwner(bus, shell.service, patience);
            if (!owner->empty()) return bus;
            if (!expected) break;
            // Checked only after an empty answer, so the last question may start just before the
            // deadline and still take its own timeout.
            if (std::chrono::steady_clock::now() >= deadline) {
                RaiseFailure(FailureKind::EInOutError,
                             std::string(shell.who) + " did not appear on the session bus (" +
                                 shell.service + ") within " + std::to_string(patience.count()) +
                                 " seconds, though this is a " + shell.session_name + " session");
            }
            // The questions are 50 ms apart, so a patience of 2 seconds allows about 40 of them.
            usleep(50000);
        }
    } catch (...) {
        // A raise from NameOwner or from the deadline closes the connection before passing on.
        sd_bus_flush_close_unref(bus);
        throw;
    }
    sd_bus_flush_close_unref(bus);
    return nullptr;
}

bool Call(sd_bus* bus, const char* service, const std::string& path, const char* interface,
          const char* method, const char* types, std::int32_t* answer, const char* first,
          const char* second) {
    Reply reply;
    int r;
    // How many arguments go to sd_bus_call_method follows which of first and second are set, with
    // second checked first; types must describe that count.
    if (second != nullptr) {
        r = sd_bus_call_method(bus, service, path.c_str(), interface, method, &reply.error,
                               &reply.message, types, first, second);
    } else if (first != nullptr) {
        r = sd_bus_call_method(bus, service, path.c_str(), interface, method, &reply.error,
                               &reply.message, types, first);
    } else {
        r = sd_bus_call_method(bus, service, path.c_str(), interface, method, &reply.error,
                               &reply.message, nullptr);
    }
    // When an answer is asked for, a reply that doesn't start with an int32 counts as a failed
    // call.
    if (r >= 0 && answer != nullptr && sd_bus_message_read(reply.message, "i", answer) < 0) r = -1;
    return r >= 0;
}

bool Send(sd_bus* bus, const char* service, const std::string& path, const char* interface,
          const char* method, const char* argument) {
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus, &call, service, path.c_str(), interface, method);
    if (r >= 0) r = sd_bus_message_append(call, "s", argument);
    if (r >= 0) r = sd_bus_message_set_expect_reply(call, 0);
    if (r >= 0) r = sd_bus_send(bus, call, nullptr);
    sd_bus_message_unref(call);
    // sd_bus_send only queues the call; the flush writes it out before returning, and a failed
    // flush counts as not sent.
    return r >= 0 && sd_bus_flush(bus) >= 0;
}

std::optional<std::string> CallForText(sd_bus* bus, const char* service, const std::string& path,
                                       const char* interface, const char* method,
                                       std::size_t limit) {
    Reply reply;
    const char* text = nullptr;
    if (sd_bus_call_method(bus, service, path.c_str(), interface, method, &reply.error,
                           &reply.message, nullptr) >= 0 &&
        sd_bus_message_read(reply.message, "s", &text) >= 0 && text != nullptr) {
        // Copied while reply still holds the text; strnlen stops at limit, so a 10-byte answer
        // with limit 4 keeps 4 bytes.
        return std::string(text, strnlen(text, limit));
    }
    return std::nullopt;
}

}  // namespace quindarvel::bus
