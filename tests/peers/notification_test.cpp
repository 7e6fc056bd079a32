// The Linux build's failure report handed to a notification service of the test's own,
// on a private session bus with no desktop at all (or a sway stand-in that fails at the
// end of the run): the service takes it, is missing,
// reads markup, or never answers, and the bus itself may be missing or mute. Whatever
// the peers do, standard error has the report, the status is 1, and the run ends
// within about a second of the notification's patience.
// Usage: notification_tests <quindarvel> [gtest flags]
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support.h"
#include "peers/private_bus.h"
#include "peers/sway_stand_in.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string g_exe;

// A socket that takes connections into its backlog and never reads them: a session
// bus that doesn't answer the client's authentication.
class MuteBus {
public:
    MuteBus() : path_(folder_.path() / "bus") {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd_, 8) != 0) {
            throw std::runtime_error("no socket for the mute bus");
        }
    }
    ~MuteBus() { close(fd_); }
    std::string address() const { return "unix:path=" + path_.string(); }

private:
    e2e::Folder folder_;
    fs::path path_;
    int fd_ = -1;
};

struct Notification {
    std::string app_name, app_icon, summary, body;
    std::uint32_t replaces_id = 99;
    std::optional<std::uint8_t> urgency;
    std::int32_t expire_timeout = 0;
};

enum class Answers { kAll, kCapabilitiesOnly, kNothing };

// Owns org.freedesktop.Notifications on the bus and records each Notify it gets,
// answering as told. Its capabilities are `capabilities`.
class StandIn {
public:
    StandIn(const std::string& address, Answers answers, std::vector<std::string> capabilities)
        : answers_(answers), capabilities_(std::move(capabilities)) {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
            sd_bus_add_object(bus_, nullptr, "/org/freedesktop/Notifications", OnCall, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0) {
            throw std::runtime_error("the stand-in could not take its name");
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                if (sd_bus_process(bus_, nullptr) > 0) continue;
                sd_bus_wait(bus_, 20000);
            }
        });
    }
    ~StandIn() {
        stop_ = true;
        thread_.join();
        for (sd_bus_message* m : unanswered_) sd_bus_message_unref(m);
        sd_bus_flush_close_unref(bus_);
    }
    std::vector<Notification> Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    static int OnCall(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* s = static_cast<StandIn*>(self);
        const char* interface = "org.freedesktop.Notifications";
        if (sd_bus_message_is_method_call(m, interface, "GetCapabilities")) {
            if (s->answers_ == Answers::kNothing) return s->Ignore(m);
            sd_bus_message* reply = nullptr;
            sd_bus_message_new_method_return(m, &reply);
            sd_bus_message_open_container(reply, 'a', "s");
            for (const std::string& c : s->capabilities_) {
                sd_bus_message_append(reply, "s", c.c_str());
            }
            sd_bus_message_close_container(reply);
            sd_bus_send(nullptr, reply, nullptr);
            sd_bus_message_unref(reply);
            return 1;
        }
        if (!sd_bus_message_is_method_call(m, interface, "Notify")) return 0;
        s->Record(m);
        if (s->answers_ != Answers::kAll) return s->Ignore(m);
        return sd_bus_reply_method_return(m, "u", 7u);
    }

    // Keeps the call unanswered for as long as the stand-in lives.
    int Ignore(sd_bus_message* m) {
        unanswered_.push_back(sd_bus_message_ref(m));
        return 1;
    }

    void Record(sd_bus_message* m) {
        Notification n;
        const char *app_name = nullptr, *app_icon = nullptr, *summary = nullptr, *body = nullptr;
        sd_bus_message_read(m, "susss", &app_name, &n.replaces_id, &app_icon, &summary, &body);
        n.app_name = app_name ? app_name : "";
        n.app_icon = app_icon ? app_icon : "";
        n.summary = summary ? summary : "";
        n.body = body ? body : "";
        sd_bus_message_skip(m, "as");
        if (sd_bus_message_enter_container(m, 'a', "{sv}") > 0) {
            while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
                const char* key = nullptr;
                sd_bus_message_read(m, "s", &key);
                std::uint8_t urgency = 0;
                if (key != nullptr && std::strcmp(key, "urgency") == 0 &&
                    sd_bus_message_read(m, "v", "y", &urgency) > 0) {
                    n.urgency = urgency;
                } else {
                    sd_bus_message_skip(m, "v");
                }
                sd_bus_message_exit_container(m);
            }
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_read(m, "i", &n.expire_timeout);
        std::lock_guard lock(mutex_);
        received_.push_back(n);
    }

    Answers answers_;
    std::vector<std::string> capabilities_;
    sd_bus* bus_ = nullptr;
    std::vector<sd_bus_message*> unanswered_;
    std::mutex mutex_;
    std::vector<Notification> received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Timed {
    e2e::CopyRun run;
    std::chrono::milliseconds took;
};

// A run whose percentage can't be read, so that it fails before any window is looked
// for, with no desktop in its environment but the bus at `address`.
Timed RunFailing(const std::string& address, const std::string& percentage) {
    const auto start = std::chrono::steady_clock::now();
    e2e::CopyRun run = e2e::RunCopy(g_exe, "qn-none\r\n" + percentage + "\r\n",
                                    {{"DBUS_SESSION_BUS_ADDRESS", address},
                                     {"DISPLAY", std::nullopt},
                                     {"SWAYSOCK", std::nullopt},
                                     {"WAYLAND_DISPLAY", std::nullopt}});
    return {run, std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)};
}

// The report standard error has for an unreadable percentage on line 2, line feed and
// all: the box's two lines, then the file and line with the hint (a regular expression).
std::regex Report(const std::string& quoted, const std::string& hint) {
    return std::regex(
        "Exception EConvertError in module quindarvel at 0000[0-9A-F]{4}\\.\n'" + quoted +
        "' is not a valid integer value\\.\n/[^\n]*/quindarvel\\.cfg:2: " + hint + "\n");
}

TEST(Notification, AServiceThatAnswersGetsTheReport) {
    struct Row {
        const char* name;
        std::vector<std::string> capabilities;
        std::string percentage;  // as written, and as quoted on standard error
        std::string body_tail;   // the body after its first line, up to the file's name
        std::string hint;        // as a regular expression
    } rows[] = {
        {"a service of plain bodies gets the report as standard error has it",
         {"body", "actions"},
         "25%",
         "'25%' is not a valid integer value.",
         "a percentage is a whole number, without %"},
        {"a service that reads markup gets it escaped",
         {"body", "body-markup"},
         "<b>&",
         "'&lt;b&gt;&amp;' is not a valid integer value.",
         "this line stands where a percentage belongs: is a line missing above it\\?"},
        {"a service that reads none keeps the characters",
         {"body"},
         "<b>&",
         "'<b>&' is not a valid integer value.",
         "this line stands where a percentage belongs: is a line missing above it\\?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        peers::PrivateBus bus;
        StandIn service(bus.address(), Answers::kAll, row.capabilities);
        const Timed t = RunFailing(bus.address(), row.percentage);
        EXPECT_EQ(t.run.status, 1) << t.run.err;
        EXPECT_TRUE(std::regex_match(t.run.err, Report(row.percentage, row.hint))) << t.run.err;
        EXPECT_LT(t.took, 900ms);
        const std::vector<Notification> got = service.Received();
        ASSERT_EQ(got.size(), 1u);
        const Notification& n = got[0];
        EXPECT_EQ(n.app_name, "quindarvel");
        EXPECT_EQ(n.replaces_id, 0u);
        EXPECT_EQ(n.app_icon, "dialog-error");
        EXPECT_EQ(n.summary, "Application Error");
        // The report's first line, as standard error has it, then the message, then the
        // file's line as standard error has it.
        const std::string first_line = t.run.err.substr(0, t.run.err.find('\n') + 1);
        const std::size_t third = t.run.err.find('\n', first_line.size()) + 1;
        const std::string place = t.run.err.substr(third, t.run.err.size() - third - 1);
        EXPECT_EQ(n.body, first_line + row.body_tail + "\n" + place);
        EXPECT_EQ(n.urgency, std::optional<std::uint8_t>(2));
        EXPECT_EQ(n.expire_timeout, -1);
    }
}

// A desktop that stops answering at the end of the run, as the windows it held are
// placed (sway closing its socket when the placement is sent), is reported as any
// failure is: the report on standard error, and to the notification service.
TEST(Notification, ADesktopThatStopsAnsweringAtTheEndGetsTheReport) {
    peers::PrivateBus bus;
    StandIn service(bus.address(), Answers::kAll, {"body"});
    peers::StandIn sway(
        peers::AsSway({"Floating Notes"}, [](std::uint32_t type) -> std::optional<peers::Answer> {
            if (type == peers::kRunCommand) return peers::Answer{"", 0ms, 0ms, false, true};
            return std::nullopt;
        }));
    const e2e::CopyRun run = e2e::RunCopy(g_exe, "Floating Notes\r\n50\r\n",
                                          {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                           {"SWAYSOCK", sway.path()},
                                           {"WAYLAND_DISPLAY", "wayland-qv"},
                                           {"DISPLAY", std::nullopt}});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("Exception EInOutError in module quindarvel at [0-9A-F]{8}\\.\n"
                            "sway stopped answering on its socket \\(SWAYSOCK\\)\\.\n")))
        << run.err;
    const std::vector<Notification> got = service.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].summary, "Application Error");
    EXPECT_EQ(got[0].body, run.err.substr(0, run.err.size() - 1));
}

TEST(Notification, PeersThatFailChangeNothingAndHoldTheRunAtMostItsPatience) {
    struct Row {
        const char* name;
        std::optional<Answers> service;  // none: no service on the bus
        bool mute_bus;                   // the bus itself never answers
        std::string address;             // when neither bus is used
        std::size_t recorded;
        std::chrono::milliseconds at_least, below;
    } rows[] = {
        {"a bus with no notification service holds the run up no time", std::nullopt, false, "", 0,
         0ms, 900ms},
        {"no bus at the address holds the run up no time", std::nullopt, false,
         "unix:path=/nonexistent/qn-bus", 0, 0ms, 900ms},
        {"a bus that never answers holds the run up for the patience only", std::nullopt, true, "",
         0, 900ms, 2000ms},
        {"a service that never answers Notify, asked once, holds the run up for the patience only",
         Answers::kCapabilitiesOnly, false, "", 1, 900ms, 2000ms},
        {"a service that never answers at all holds the run up for the patience only",
         Answers::kNothing, false, "", 0, 900ms, 2000ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<peers::PrivateBus> bus;
        std::optional<MuteBus> mute;
        std::optional<StandIn> service;
        std::string address = row.address;
        if (row.mute_bus) {
            mute.emplace();
            address = mute->address();
        } else if (address.empty()) {
            bus.emplace();
            address = bus->address();
            if (row.service) service.emplace(address, *row.service, std::vector<std::string>{});
        }
        const Timed t = RunFailing(address, "25%");
        EXPECT_EQ(t.run.status, 1) << t.run.err;
        EXPECT_TRUE(
            std::regex_match(t.run.err, Report("25%", "a percentage is a whole number, without %")))
            << t.run.err;
        EXPECT_GE(t.took, row.at_least);
        EXPECT_LT(t.took, row.below);
        if (service) {
            EXPECT_EQ(service->Received().size(), row.recorded);
        }
        std::printf("[ figures  ] %s: %lld ms\n", row.name, static_cast<long long>(t.took.count()));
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
