// The error notification's bus exchange, through sd-bus, on a connection of its own
// that lives only for it: the service's capabilities are asked first (a service that
// reads bodies as markup gets one escaped), then Notify. The whole exchange, the
// connection's start included, shares one deadline.
#include "host/linux/services/notification.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/linux/services/notification_text.h"

namespace quindarvel::notification {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// A service may be started by the bus on the first call (activation), which is why this
// is not shorter; a run that has failed is not held longer for a notification.
constexpr auto kPatience = std::chrono::seconds(1);
constexpr std::uint8_t kCritical = 2;

struct Exchange {
    sd_bus* bus;
    std::string summary;
    std::string_view report;
    bool probe = false;  // only whether a service answers is asked
    bool done = false;
    bool answered = false;  // a service answered the capabilities question
};

int OnNotified(sd_bus_message*, void* exchange, sd_bus_error*) {
    static_cast<Exchange*>(exchange)->done = true;
    return 0;
}

bool SendNotify(Exchange& x, bool markup) {
    const std::string body = NotificationBody(x.report, markup);
    // No actions; the one hint marks it critical, so that it stays until dismissed;
    // expire_timeout -1 leaves the rest to the service.
    return sd_bus_call_method_async(x.bus, nullptr, kService, kPath, kService, "Notify", OnNotified,
                                    &x, "susssasa{sv}i", "quindarvel", 0u, "dialog-error",
                                    x.summary.c_str(), body.c_str(), 0, 1, "urgency", "y",
                                    kCritical, -1) >= 0;
}

// Whether a GetCapabilities answer names "body-markup".
bool ReadsMarkup(sd_bus_message* reply) {
    if (sd_bus_message_enter_container(reply, 'a', "s") < 0) return false;
    const char* capability = nullptr;
    while (sd_bus_message_read(reply, "s", &capability) > 0) {
        if (capability != nullptr && std::strcmp(capability, "body-markup") == 0) return true;
    }
    return false;
}

int OnCapabilities(sd_bus_message* reply, void* exchange, sd_bus_error*) {
    auto& x = *static_cast<Exchange*>(exchange);
    // No service on the bus: Notify would get the same answer. A service that let the
    // question time out has had the exchange's whole patience already.
    if (sd_bus_message_is_method_error(reply, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
        sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NAME_HAS_NO_OWNER) ||
        sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NO_REPLY) ||
        sd_bus_message_is_method_error(reply, SD_BUS_ERROR_TIMEOUT)) {
        x.done = true;
        return 0;
    }
    x.answered = true;
    if (x.probe) {
        x.done = true;
        return 0;
    }
    // A service that answers GetCapabilities with an error may still show a plain body.
    const bool markup = !sd_bus_message_is_method_error(reply, nullptr) && ReadsMarkup(reply);
    if (!SendNotify(x, markup)) x.done = true;
    return 0;
}

// The exchange from the capabilities question on, within the patience; whether a
// service answered it.
bool Converse(std::string_view summary, std::string_view report, bool probe) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    sd_bus_set_method_call_timeout(bus, std::chrono::microseconds(kPatience).count());
    Exchange x{bus, NotificationBody(summary, false), report, probe};
    if (sd_bus_call_method_async(bus, nullptr, kService, kPath, kService, "GetCapabilities",
                                 OnCapabilities, &x, nullptr) >= 0) {
        // The calls were queued while the connection starts; its start (the bus's
        // authentication, its Hello) is waited for here too, within the same deadline,
        // which a bus that never stops sending can't outrun either.
        while (!x.done) {
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) break;
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0) break;
            if (r > 0) continue;
            const int w = sd_bus_wait(
                bus, std::chrono::duration_cast<std::chrono::microseconds>(left).count() + 1);
            if (w < 0 && w != -EINTR) break;
        }
    }
    // Closed without a flush: a bus that reads nothing more must not hold the run.
    sd_bus_close_unref(bus);
    return x.answered;
}

}  // namespace

void Show(std::string_view summary, std::string_view report) { Converse(summary, report, false); }

bool Reachable() { return Converse({}, {}, true); }

}  // namespace quindarvel::notification
