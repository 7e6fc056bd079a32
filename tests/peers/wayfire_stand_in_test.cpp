// The Linux build against a stand-in for wayfire's socket that answers as wayfire does,
// then misbehaves: late, silent, trickling, claiming gigabytes, dropping the connection,
// refusing a placement, or running without the plugin ipc-rules. Each run ends with
// status 0 or with a report and status 1, within the patience, never by a signal or a
// hang; the check predicts what the run asks wayfire for.
// Usage: wayfire_stand_in_tests <quindarvel> <quindarvel-check> [gtest flags]
#include "peers/wayfire_stand_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "e2e/support.h"
#include "peers/stand_in_runs.h"

namespace {

using namespace peers;
using namespace std::chrono_literals;
using nlohmann::json;

// A run of quindarvel in a wayfire session reached through the stand-in, with no other
// desktop to fall back to.
Timed RunOn(const WayfireStandIn& wayfire, const std::string& config) {
    return TimedRun(config, {{"WAYFIRE_SOCKET", wayfire.path()},
                             {"XDG_CURRENT_DESKTOP", "wayfire"},
                             {"WAYLAND_DISPLAY", "wayland-qv"}});
}

// A run of the check on the stand-in, from a folder holding `config`.
e2e::CheckOutcome CheckOn(const WayfireStandIn& wayfire, const std::string& config,
                          const std::vector<std::string>& arguments) {
    return CheckWith("WAYFIRE_SOCKET", wayfire.path(), config, arguments);
}

// A 400x300 window at (100,100), focused last, beside another.
const std::vector<WayfireView> kNotes = {
    {7, "Floating Notes", 100, 100, 400, 300, 11936202651105},
    {9, "Other Window", 600, 100, 300, 200, 11677981175180},
};
const std::string kGrowNotes = "Floating Notes\r\n25\r\n";

json Configure(std::uint64_t id, int x, int y, int width, int height) {
    return {
        {"method", "window-rules/configure-view"},
        {"data",
         {{"id", id}, {"geometry", {{"x", x}, {"y", y}, {"width", width}, {"height", height}}}}}};
}

std::string MethodOf(const json& request) {
    return request.is_object() && request.contains("method") && request["method"].is_string()
               ? request["method"].get<std::string>()
               : "(no method)";
}

// The placements among the requests, and that everything else was a listing after the
// plugins were asked for: list-methods first, then list-views before each placement
// and after the last, to see the windows settle.
std::vector<json> Placements(const std::vector<json>& requests) {
    std::vector<json> placed;
    EXPECT_GE(requests.size(), 3u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::string method = MethodOf(requests[i]);
        if (i == 0) {
            EXPECT_EQ(method, "list-methods");
        } else if (method == "window-rules/configure-view") {
            EXPECT_EQ(MethodOf(requests[i - 1]), "window-rules/list-views") << i;
            placed.push_back(requests[i]);
        } else {
            EXPECT_EQ(method, "window-rules/list-views") << i;
        }
    }
    if (!requests.empty()) {
        EXPECT_EQ(MethodOf(requests.back()), "window-rules/list-views");
    }
    return placed;
}

// Growing a 400x300 window by 25 % moves each pair of edges out by half the growth, the
// odd pixel to the right or the bottom: 50 px left and right, 37 up and 38 down. The
// check predicts that frame, and the run asks wayfire for it, once, by the view's id.
TEST(WayfireStandIn, AWindowIsPlacedWhereTheCheckPredicts) {
    WayfireStandIn checked_on(kNotes);
    const e2e::CheckOutcome checked = CheckOn(checked_on, kGrowNotes, {"--json"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    const auto predicted = e2e::PredictedRects(checked.out);
    ASSERT_EQ(predicted.size(), 1u) << checked.out;
    EXPECT_EQ(predicted[0].second, (e2e::Rect{50, 63, 550, 438}));
    for (const json& request : checked_on.Requests()) {
        EXPECT_NE(MethodOf(request), "window-rules/configure-view") << "the check placed a window";
    }

    WayfireStandIn wayfire(kNotes);
    const Timed t = RunOn(wayfire, kGrowNotes);
    EXPECT_EQ(t.run.status, 0) << t.run.err;
    EXPECT_EQ(t.run.err, "");
    const std::vector<json> placed = Placements(wayfire.Requests());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], Configure(7, 50, 63, 500, 375));
    const std::vector<WayfireView> after = wayfire.Views();
    EXPECT_EQ(after[0].x, 50);
    EXPECT_EQ(after[0].height, 375);
    EXPECT_EQ(after[1].x, 600);
    EXPECT_EQ(after[1].width, 300);
}

// A program held to a minimum size takes its minimum at the corner asked for; the run
// then centres that size where the frame asked for was centred. Shrinking 400x300 at
// (100,100) by 50 % asks for 200x150 at (200,175), centred on (300,250); the program's
// 300x250 centred there stands at (150,125).
TEST(WayfireStandIn, AWindowHeldToItsMinimumIsCentredOnItsSize) {
    WayfireStandIn wayfire({{7, "Floating Notes", 100, 100, 400, 300, 5000, 300, 250}});
    const Timed t = RunOn(wayfire, "Floating Notes\r\n-50\r\n");
    EXPECT_EQ(t.run.status, 0) << t.run.err;
    const std::vector<json> placed = Placements(wayfire.Requests());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0], Configure(7, 200, 175, 200, 150));
    EXPECT_EQ(placed[1], Configure(7, 150, 125, 300, 250));
}

// wayfire itself refuses titles that aren't UTF-8, but a peer may send one: the window
// is still listed and matched, as the bytes it is.
TEST(WayfireStandIn, ATitleThatIsNotUtf8IsListedAndMatched) {
    const std::vector<WayfireView> views = {
        {5, "Caf\xE9 Notes", 100, 100, 400, 300, 300},
        {7, "Floating Notes", 100, 100, 400, 300, 200},
    };
    WayfireStandIn wayfire(views);
    const Timed t = RunOn(wayfire, "caf\xE9\r\n50\r\n");
    EXPECT_EQ(t.run.status, 0) << t.run.err;
    const std::vector<json> placed = Placements(wayfire.Requests());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]["data"]["id"], 5);

    WayfireStandIn listed(views);
    const e2e::CheckOutcome checked = CheckOn(listed, "", {"--windows"});
    EXPECT_EQ(checked.status, 0);
    // The check writes a byte that is no UTF-8 as an escape.
    EXPECT_NE(checked.out.find("\"Caf\\xE9 Notes\""), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("Floating Notes"), std::string::npos) << checked.out;
}

// A wayfire on which the window placed goes away just before its placement, which is
// answered with `error`.
Misbehaviour Closing(const char* error) {
    return [error](const std::string& method, const json& data,
                   std::vector<WayfireView>& views) -> std::optional<Answer> {
        if (method != "window-rules/configure-view") return std::nullopt;
        std::erase_if(views, [&](const WayfireView& v) { return data.value("id", 0u) == v.id; });
        return Answer{Framed(json{{"error", error}}.dump())};
    };
}

// What a wayfire still starting, or a window closed meanwhile, does to a run: it is
// waited for, or passed over, and the run succeeds.
TEST(WayfireStandIn, ALateAnswerOrAWindowGoneIsNoFailure) {
    struct Row {
        const char* name;
        Misbehaviour misbehave;
        std::chrono::milliseconds at_least;
    } rows[] = {
        {"list-methods answered after 2 s, within the patience",
         [](const std::string& method, const json&,
            std::vector<WayfireView>&) -> std::optional<Answer> {
             if (method != "list-methods") return std::nullopt;
             return Answer{Framed(kIpcRulesMethods), 2s};
         },
         2s},
        {"the view not found when placed: closed meanwhile", Closing("view not found"), 0ms},
        {"the view no longer a window when placed: unmapped meanwhile",
         Closing("view is not toplevel"), 0ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WayfireStandIn wayfire(kNotes, row.misbehave);
        const Timed t = RunOn(wayfire, kGrowNotes);
        EXPECT_EQ(t.run.status, 0) << t.run.err;
        EXPECT_EQ(t.run.err, "");
        EXPECT_GE(t.took, row.at_least);
        EXPECT_EQ(Placements(wayfire.Requests()).size(), 1u);
    }
}

// Each misbehaviour ends the run with the report, status 1, within the patience of five
// seconds (and a generous margin), and nothing placed where the failure came first.
TEST(WayfireStandIn, AWayfireThatMisbehavesEndsTheRunWithAReport) {
    const auto on = [](const char* failing, Answer answer) -> Misbehaviour {
        return [failing, answer](const std::string& method, const json&,
                                 std::vector<WayfireView>&) -> std::optional<Answer> {
            if (method == failing) return answer;
            return std::nullopt;
        };
    };
    struct Row {
        const char* name;
        Misbehaviour misbehave;
        std::string says;  // all of the report's second line
        std::chrono::milliseconds at_least, at_most;
        std::size_t placements;
    } rows[] = {
        {"list-views claiming nearly 4 GiB ends the run at once, naming the size",
         on("window-rules/list-views", Answer{Framed(0xFFFFFFF0u, "[")}),
         "wayfire did not answer on its socket (WAYFIRE_SOCKET): it claimed a reply of "
         "4294967280 bytes, more than any desktop's windows take",
         0ms, 3s, 0},
        {"list-views trickling a byte every 50 ms ends the run after the patience",
         on("window-rules/list-views", Answer{Framed(ViewList(kNotes)), 0ms, 50ms}),
         "wayfire did not answer on its socket (WAYFIRE_SOCKET) within 5 seconds", 5s, 10s, 0},
        {"list-methods unanswered ends the run after the patience",
         on("list-methods", Answer{"", 0ms, 0ms, true, false}),
         "wayfire did not answer on its socket (WAYFIRE_SOCKET) within 5 seconds", 5s, 10s, 0},
        {"the connection dropped mid-list ends the run, saying wayfire stopped answering",
         on("window-rules/list-views",
            Answer{Framed(4000, R"([{"id":1,"pid":4000,"title":"layer-)"), 0ms, 0ms, false, true}),
         "wayfire stopped answering on its socket (WAYFIRE_SOCKET)", 0ms, 3s, 0},
        {"a placement refused with an error wayfire gives no window for is quoted",
         on("window-rules/configure-view", Answer{Framed(R"({"error":"invalid geometry"})")}),
         "wayfire did not place a window (it said: invalid geometry)", 0ms, 3s, 1},
        {"an error on two lines is quoted on one",
         on("window-rules/configure-view", Answer{Framed(R"({"error":"no\nroom"})")}),
         "wayfire did not place a window (it said: no room)", 0ms, 3s, 1},
        {"list-views refused as no method ends the run",
         on("window-rules/list-views",
            Answer{
                Framed(R"({"error":"No such method found!","method":"window-rules/list-views"})")}),
         "wayfire did not list its windows in the form quindarvel reads", 0ms, 3s, 0},
        {"wayfire without ipc-rules is told which plugin to add",
         on("list-methods", Answer{Framed(R"({"methods":["list-methods"]})")}),
         "wayfire runs without its plugin ipc-rules, through which quindarvel lists and places "
         "windows: add ipc-rules to the plugins of the [core] section of wayfire's configuration "
         "(~/.config/wayfire.ini), then restart wayfire",
         0ms, 3s, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WayfireStandIn wayfire(kNotes, row.misbehave);
        const Timed t = RunOn(wayfire, kGrowNotes);
        EXPECT_EQ(t.run.status, 1) << t.run.err;
        EXPECT_NE(t.run.err.find("\n" + row.says + ".\n"), std::string::npos) << t.run.err;
        EXPECT_GE(t.took, row.at_least);
        EXPECT_LT(t.took, row.at_most);
        std::size_t placements = 0;
        for (const json& request : wayfire.Requests()) {
            placements += MethodOf(request) == "window-rules/configure-view" ? 1 : 0;
        }
        EXPECT_EQ(placements, row.placements);
    }
}

// With no wayfire to reach and no X display, the report says what to add or fix: a
// wayfire session is known by XDG_CURRENT_DESKTOP (wayfire 0.10) or WAYFIRE_CONFIG_FILE
// (every wayfire gives it the programs it starts).
TEST(WayfireStandIn, NoWayfireToReachIsNamed) {
    e2e::Folder dead;
    const std::string no_ipc =
        "This is a wayfire session without its IPC (WAYFIRE_SOCKET is not set): add ipc and "
        "ipc-rules to the plugins of the [core] section of wayfire's configuration "
        "(~/.config/wayfire.ini), then restart wayfire";
    const std::string gone = (dead.path() / "wayfire-wayland-1.socket").string();
    struct Row {
        const char* name;
        std::optional<std::string> socket, desktop, config_file;
        std::string says;
    } rows[] = {
        {"wayfire 0.10 without ipc", std::nullopt, "wayfire", std::nullopt, no_ipc},
        {"wayfire 0.9 without ipc", std::nullopt, std::nullopt, "/home/qv/.config/wayfire.ini",
         no_ipc},
        {"WAYFIRE_SOCKET naming no socket", gone, "wayfire", std::nullopt,
         "WAYFIRE_SOCKET names no socket that wayfire listens on (" + gone + ")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const e2e::CopyRun run = e2e::RunCopy(Tested().quindarvel, kGrowNotes,
                                              {{"WAYFIRE_SOCKET", row.socket},
                                               {"XDG_CURRENT_DESKTOP", row.desktop},
                                               {"WAYFIRE_CONFIG_FILE", row.config_file},
                                               {"WAYLAND_DISPLAY", "wayland-1"}});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("\n" + row.says + ", and there is no X display to work on.\n"),
                  std::string::npos)
            << run.err;
    }
}

// The check reports a wayfire without ipc-rules as the run does, in every mode.
TEST(WayfireStandIn, TheCheckTellsWhichPluginToAdd) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--windows"}, {"--windows", "--json"}, {}}) {
        SCOPED_TRACE(arguments.empty() ? "the configuration" : arguments.back());
        WayfireStandIn wayfire(kNotes, [](const std::string& method, const json&,
                                          std::vector<WayfireView>&) {
            return method == "list-methods"
                       ? std::optional<Answer>(Answer{Framed(R"({"methods":["list-methods"]})")})
                       : std::nullopt;
        });
        const e2e::CheckOutcome checked = CheckOn(wayfire, kGrowNotes, arguments);
        EXPECT_EQ(checked.status, 1) << checked.out;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // No other desktop to reach: no X display, no sway, no session bus; a Wayland
    // display and a wayfire only where a run names them.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qv", 1);
    return StandInMain(argc, argv,
                       {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "WAYFIRE_SOCKET",
                        "WAYFIRE_CONFIG_FILE", "XDG_CURRENT_DESKTOP"});
}
