// The Linux build against a stand-in for sway's socket that answers as sway does, then
// misbehaves: late, silent, trickling, claiming gigabytes. Each run ends with status 0
// or with a report and status 1, within the patience, never by a signal or a hang; a
// socket that takes the connection is sway's, and no failure of it makes the run fall
// back to another desktop.
// Usage: sway_stand_in_tests <quindarvel> <quindarvel-check> [gtest flags]
#include "peers/sway_stand_in.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/support.h"
#include "peers/stand_in_runs.h"

namespace {

using namespace peers;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A run of quindarvel on the stand-in, with no other desktop to fall back to.
Timed RunOn(const StandIn& sway, const std::string& config) {
    return TimedRun(
        config,
        {{"SWAYSOCK", sway.path()}, {"WAYLAND_DISPLAY", "wayland-qv"}, {"DISPLAY", std::nullopt}});
}

const std::string kPlaced =
    "0 [con_id=7] resize set width 600 px height 450 px, move absolute position 0 px 25 px";

// The requests of a run that grows window 7 by 50 %: sway's version and tree, the
// placement, then the tree until the window holds still. The stand-in leaves the window
// at the size it had, as a program held to that size would, so one more placement
// centres that size where the first one's centre was: back where the window stood;
// then the tree again until the window holds still.
void ExpectPlacedThenCentred(const std::vector<std::string>& requests) {
    const std::string centred =
        "0 [con_id=7] resize set width 400 px height 300 px, move absolute position 100 px "
        "100 px";
    ASSERT_GE(requests.size(), 6u);
    EXPECT_EQ(requests[1], "4 ");
    EXPECT_EQ(requests[2], kPlaced);
    const auto at = std::find(requests.begin() + 3, requests.end(), centred);
    ASSERT_NE(at, requests.end());
    EXPECT_GT(at - requests.begin(), 3);  // read at least once before
    EXPECT_LT(at - requests.begin() + 1, static_cast<std::ptrdiff_t>(requests.size()));
    for (auto it = requests.begin() + 3; it != requests.end(); ++it) {
        if (it != at) {
            EXPECT_EQ(*it, "4 ") << it - requests.begin();
        }
    }
}

TEST(SwayStandIn, AnsweringAsSwayTheWindowIsPlaced) {
    StandIn sway(AsSway({"Floating Notes"}));
    const Timed t = RunOn(sway, "Floating Notes\r\n50\r\n");
    EXPECT_EQ(t.run.status, 0) << t.run.err;
    EXPECT_EQ(t.run.err, "");
    ExpectPlacedThenCentred(sway.Requests());
}

// sway passes titles through as programs set them: one that is not UTF-8 (an Xwayland
// window's Latin-1 title) hides no window, and is matched as the bytes it is.
TEST(SwayStandIn, ATitleThatIsNotUtf8HidesNoWindow) {
    StandIn sway(AsSway({"Caf\xE9 Notes", "Floating Notes"}));
    const Timed t = RunOn(sway, "caf\xE9\r\n50\r\n");
    EXPECT_EQ(t.run.status, 0) << t.run.err;
    ExpectPlacedThenCentred(sway.Requests());

    StandIn listed(AsSway({"Caf\xE9 Notes", "Floating Notes"}));
    const e2e::CheckOutcome checked =
        CheckWith("SWAYSOCK", listed.path(), std::nullopt, {"--windows"});
    EXPECT_EQ(checked.status, 0);
    EXPECT_NE(checked.out.find("Caf"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("Floating Notes"), std::string::npos) << checked.out;
}

// A sway still starting answers its first request late, within the patience: it is
// waited for, and used.
TEST(SwayStandIn, ALateFirstAnswerIsWaitedFor) {
    StandIn sway(AsSway({"Floating Notes"}, [](std::uint32_t type) -> std::optional<Answer> {
        if (type != kGetVersion) return std::nullopt;
        return Answer{Reply(type, "{}"), 2s};
    }));
    const Timed t = RunOn(sway, "Floating Notes\r\n50\r\n");
    EXPECT_EQ(t.run.status, 0) << t.run.err;
    ExpectPlacedThenCentred(sway.Requests());
}

// Each misbehaviour ends the run within the patience of five seconds (and a margin),
// with the report, status 1, and nothing placed where the failure came first.
TEST(SwayStandIn, ASwayThatMisbehavesEndsTheRunWithAReport) {
    struct Row {
        const char* name;
        std::function<std::optional<Answer>(std::uint32_t)> misbehave;
        std::string says;  // a part of the report's second line
    } rows[] = {
        {"no answer at start ends the run after the patience, saying so",
         [](std::uint32_t type) -> std::optional<Answer> {
             if (type == kGetVersion) return Answer{"", 0ms, 0ms, true, false};
             return std::nullopt;
         },
         "sway did not answer on its socket \\(SWAYSOCK\\) within 5 seconds"},
        {"a tree that trickles, a byte every 50 ms, ends the run after the patience",
         [](std::uint32_t type) -> std::optional<Answer> {
             if (type == kGetTree) return Answer{Reply(type, Tree({"Floating Notes"})), 0ms, 50ms};
             return std::nullopt;
         },
         "within 5 seconds"},
        {"a tree claiming nearly 4 GiB ends the run, naming the size claimed",
         [](std::uint32_t type) -> std::optional<Answer> {
             if (type == kGetTree) return Answer{Message(0xFFFFFFF0u, type, "{")};
             return std::nullopt;
         },
         "it claimed a reply of 4294967280 bytes"},
        {"a socket closed mid-tree ends the run, saying sway stopped answering",
         [](std::uint32_t type) -> std::optional<Answer> {
             if (type == kGetTree)
                 return Answer{Message(1000, type, "{\"id\":1"), 0ms, 0ms, false, true};
             return std::nullopt;
         },
         "sway stopped answering"},
        {"no answer to the tree read after the placement, to see what it was granted, ends the "
         "run after the patience",
         [n = std::make_shared<int>(0)](std::uint32_t type) -> std::optional<Answer> {
             if (type == kGetTree && ++*n == 2) return Answer{"", 0ms, 0ms, true, false};
             return std::nullopt;
         },
         "sway did not answer on its socket \\(SWAYSOCK\\) within 5 seconds"},
        {"a placement answered with a claim of nearly 4 GiB ends the run, naming the size",
         [](std::uint32_t type) -> std::optional<Answer> {
             if (type == kRunCommand) return Answer{Message(0xFFFFFFF0u, type, "[")};
             return std::nullopt;
         },
         "it claimed a reply of 4294967280 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandIn sway(AsSway({"Floating Notes"}, row.misbehave));
        const Timed t = RunOn(sway, "Floating Notes\r\n50\r\n");
        EXPECT_EQ(t.run.status, 1) << t.run.err;
        EXPECT_TRUE(std::regex_search(t.run.err, std::regex(row.says))) << t.run.err;
        EXPECT_LT(t.took, 7s);
    }
}

// With no sway to reach and no X display, the report names sway's socket variable:
// unset in a sway session, or naming a socket nobody listens on.
TEST(SwayStandIn, NoSwayToReachIsNamed) {
    e2e::Folder dead;
    struct Row {
        const char* name;
        std::optional<std::string> swaysock;
        std::string says;
    } rows[] = {
        {"SWAYSOCK unset in a sway session is named as not set", std::nullopt,
         "This is a sway session, but SWAYSOCK, which names sway's socket, is not set"},
        {"SWAYSOCK naming no socket is named as naming none that sway listens on",
         (dead.path() / "gone.sock").string(), "SWAYSOCK names no socket that sway listens on"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const e2e::CopyRun run =
            e2e::RunCopy(Tested().quindarvel, "Floating Notes\r\n50\r\n",
                         {{"SWAYSOCK", row.swaysock},
                          {"XDG_CURRENT_DESKTOP", "sway"},
                          {"WAYLAND_DISPLAY", "wayland-qv"},
                          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qv"},
                          {"DISPLAY", std::nullopt}});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    }
}

// The check, in every mode, turns the same failures into a message and status 1.
TEST(SwayStandIn, TheCheckReportsASwayThatMisbehaves) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--windows"}, {"--windows", "--json"}, {}}) {
        SCOPED_TRACE(arguments.empty() ? "the configuration" : arguments.back());
        StandIn sway(AsSway({"Floating Notes"}, [](std::uint32_t type) -> std::optional<Answer> {
            if (type == kGetTree) return Answer{Message(0xFFFFFFF0u, type, "{")};
            return std::nullopt;
        }));
        const e2e::CheckOutcome checked =
            CheckWith("SWAYSOCK", sway.path(), "Floating Notes\r\n50\r\n", arguments);
        EXPECT_EQ(checked.status, 1) << checked.out;
    }
}

}  // namespace

int main(int argc, char** argv) { return StandInMain(argc, argv, {"DISPLAY", "WAYLAND_DISPLAY"}); }
