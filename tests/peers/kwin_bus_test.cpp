// The Linux build in a Wayland session whose session bus is a private one of the
// test's, on which KWin is missing, late, or stands in by a connection that owns its
// name and knows none of its methods but the one that tells its version. A Plasma session's KWin is
// waited for, within the patience, and never silently passed over; elsewhere a bus without KWin
// means another desktop, at once. Usage: kwin_bus_tests <quindarvel> [gtest flags]
#include <gtest/gtest.h>
#include <signal.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "e2e/support.h"
#include "peers/private_bus.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string g_exe;

// Owns org.kde.KWin on the bus from `after` on, answering supportInformation with
// `support` and every other call with an error.
class LateKWin {
public:
    LateKWin(const std::string& address, std::chrono::milliseconds after, std::string support)
        : support_(std::move(support)) {
        thread_ = std::thread([this, address, after] {
            std::this_thread::sleep_for(after);
            sd_bus* bus = nullptr;
            if (sd_bus_new(&bus) < 0) return;
            sd_bus_set_address(bus, address.c_str());
            sd_bus_set_bus_client(bus, 1);
            static const sd_bus_vtable kVtable[] = {
                SD_BUS_VTABLE_START(0),
                SD_BUS_METHOD("supportInformation", "", "s", Support, 0),
                SD_BUS_VTABLE_END,
            };
            if (sd_bus_start(bus) >= 0 &&
                sd_bus_add_object_vtable(bus, nullptr, "/KWin", "org.kde.KWin", kVtable, this) >=
                    0 &&
                sd_bus_request_name(bus, "org.kde.KWin", 0) >= 0) {
                while (!stop_) {
                    if (sd_bus_process(bus, nullptr) > 0) continue;
                    sd_bus_wait(bus, 50000);
                }
            }
            sd_bus_flush_close_unref(bus);
        });
    }
    ~LateKWin() {
        stop_ = true;
        thread_.join();
    }

private:
    static int Support(sd_bus_message* call, void* self, sd_bus_error*) {
        return sd_bus_reply_method_return(call, "s",
                                          static_cast<LateKWin*>(self)->support_.c_str());
    }

    std::string support_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Timed {
    e2e::CopyRun run;
    std::chrono::milliseconds took;
};

Timed RunOnBus(const peers::PrivateBus& bus, const char* desktops) {
    const auto start = std::chrono::steady_clock::now();
    e2e::CopyRun run = e2e::RunCopy(g_exe, "qk-none\r\n10\r\n",
                                    {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                     {"XDG_CURRENT_DESKTOP", desktops},
                                     {"WAYLAND_DISPLAY", "wayland-qv"},
                                     {"SWAYSOCK", std::nullopt},
                                     {"DISPLAY", std::nullopt}});
    return {run, std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)};
}

TEST(KWinBus, APlasmaSessionsKWinIsWaitedFor) {
    struct Row {
        const char* name;
        const char* desktops;
        std::optional<std::chrono::milliseconds> kwin_after;  // none: it never comes
        std::string support;                                  // what it says of itself
        std::string says;
        std::chrono::milliseconds at_least, below;
    } rows[] = {
        {"a Plasma session whose KWin never comes is waited on for five seconds, then reported",
         "KDE", std::nullopt, "",
         "KWin did not appear on the session bus \\(org\\.kde\\.KWin\\) within 5 seconds", 4900ms,
         7000ms},
        // Found once it comes, and then asked to run a script, which this one can't.
        {"a Plasma session's KWin that comes late is found, then asked to run the script",
         "ubuntu:KDE", 1000ms, "Version\n=======\nKWin version: 6.3.6\n",
         "KWin did not run quindarvel's script", 900ms, 7000ms},
        {"a KWin that names a version older than 5 is reported, and asked for nothing more", "KDE",
         0ms, "KWin version: 4.11.22\n",
         "KWin did not say a version whose scripts quindarvel writes", 0ms, 2000ms},
        {"a KWin that names no version is reported", "KDE", 0ms, "KWin Support Information\n",
         "KWin did not say a version whose scripts quindarvel writes", 0ms, 2000ms},
        {"another desktop's session is reported at once as one that places no windows", "XFCE",
         std::nullopt, "", "lets no program place", 0ms, 2000ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        peers::PrivateBus bus;
        std::optional<LateKWin> kwin;
        if (row.kwin_after) kwin.emplace(bus.address(), *row.kwin_after, row.support);
        const Timed t = RunOnBus(bus, row.desktops);
        EXPECT_EQ(t.run.status, 1) << t.run.err;
        EXPECT_TRUE(std::regex_search(t.run.err, std::regex(row.says))) << t.run.err;
        EXPECT_GE(t.took, row.at_least);
        EXPECT_LT(t.took, row.below);
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::optional<e2e::Programs> programs = e2e::TakePrograms(argc, argv, {"quindarvel"});
    if (!programs) return 2;
    g_exe = programs->quindarvel;
    return RUN_ALL_TESTS();
}
