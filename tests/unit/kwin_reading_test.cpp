// What the Linux build reads from KWin and writes for it, apart from any KWin: the
// version that says which scripting API to write for, the scripts, and their reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/linux/kwin/kwin_script.h"

namespace quindarvel::kwin {
namespace {

// KWin tells its version in its support information; the major version says which
// API the scripts are written for, and one older than 5, or none, is refused.
TEST(KWinVersion, TheMajorVersionPicksTheApi) {
    struct Row {
        const char* name;
        std::string support;
        std::optional<Api> api;
    } rows[] = {
        {"KWin 5.27, as it says it",
         "KWin Support Information:\n\nVersion\n=======\n"
         "KWin version: 5.27.5\nQt Version: 5.15.8\n",
         Api::kKWin5},
        {"KWin 6.3", "Version\n=======\nKWin version: 6.3.6\nQt Version: 6.8.2\n", Api::kKWin6},
        {"a later KWin is written for as KWin 6", "KWin version: 7.0.0", Api::kKWin6},
        {"a bare major version", "KWin version: 6\n", Api::kKWin6},
        {"KWin 4", "KWin version: 4.11.22\n", std::nullopt},
        {"no version line", "KWin Support Information:\nQt Version: 6.8.2\n", std::nullopt},
        {"the line not at a line's start", "Old KWin version: 6.3.6\n", std::nullopt},
        {"no digits", "KWin version: six\n", std::nullopt},
        {"a number that runs into letters", "KWin version: 6a.1\n", std::nullopt},
        {"a major version beyond any KWin's", "KWin version: 99999999999999999999.1\n",
         std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ApiOf(row.support), row.api) << row.name;
    }
}

// Each API's scripts use its own calls and none of the other's, and the script's object
// is where that KWin keeps it.
TEST(KWinScript, EachApiHasItsOwnCalls) {
    struct Row {
        Api api;
        const char* uses;
        const char* not_used;
        const char* object;
    } rows[] = {
        {Api::kKWin5, "workspace.clientList()", "workspace.windowList()", "/7"},
        {Api::kKWin6, "workspace.windowList()", "workspace.clientList()", "/Scripting/Script7"},
    };
    for (const Row& row : rows) {
        for (const std::string& script :
             {ListScript(row.api, ":1.4"), PlaceScript(row.api, ":1.4", {{"{a}", {1, 2, 3, 4}}})}) {
            EXPECT_NE(script.find(row.uses), std::string::npos) << script;
            EXPECT_EQ(script.find(row.not_used), std::string::npos) << script;
        }
        EXPECT_EQ(ScriptObject(row.api, 7), row.object);
    }
    EXPECT_NE(ListScript(Api::kKWin6, ":1.4").find("workspace.stackingOrder"), std::string::npos);
    EXPECT_NE(ListScript(Api::kKWin5, ":1.4").find(".stackingOrder - b.stackingOrder"),
              std::string::npos);
}

TEST(KWinReport, ReadsWindowsInTheirOrder) {
    const auto windows = ReadReport(R"([
        {"id": "{b}", "title": "Top \u00e9", "x": 10, "y": 20, "width": 300, "height": 237,
         "minimized": false, "fullscreen": true},
        {"id": "{a}", "title": "Bottom", "x": -5.5, "y": 0.4, "width": 100.5, "height": 50,
         "minimized": true, "maximized": true}])");
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ((*windows)[0].id, "{b}");
    EXPECT_EQ((*windows)[0].title, "Top \xc3\xa9");
    EXPECT_EQ((*windows)[0].outer, (WindowRect{10, 20, 310, 257}));
    EXPECT_EQ((*windows)[0].style, kWsVisible);
    // Every window may have its size bounded by its program, and a placement takes it
    // out of maximized or full screen.
    EXPECT_EQ((*windows)[0].states, (WindowStates{false, true, true, true}));
    EXPECT_EQ((*windows)[1].style, kWsMinimize | kWsMaximize);
    EXPECT_EQ((*windows)[1].states, (WindowStates{false, false, true, true}));
    // KWin 6 keeps fractional geometry: whole pixels, each edge rounded, a half up.
    EXPECT_EQ((*windows)[1].outer, (WindowRect{-5, 0, 95, 50}));
}

TEST(KWinReport, AReportOfAnotherShapeIsRefused) {
    for (const char* report :
         {"", "{}", "not json", R"({"id": "x"})", R"([{"id": "x"})", "[{\"id\": \"x\"}] ]"}) {
        SCOPED_TRACE(report);
        EXPECT_FALSE(ReadReport(report).has_value());
    }
    // Fields of the wrong kind read as absent rather than ending the run.
    const auto odd = ReadReport(R"([{"id": "x", "title": 3, "x": "1", "minimized": 1}])");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ((*odd)[0].title, "");
    EXPECT_EQ((*odd)[0].outer, (WindowRect{0, 0, 0, 0}));
    EXPECT_EQ((*odd)[0].style, kWsVisible);
}

// An item that is no window costs that item, not the report: the windows around it
// are kept, in their order.
// The placing script's reports carry the windows and whether it watches them all; only
// then are its later reports taken as readings.
TEST(KWinReport, APlacingScriptsReportSaysWhetherItWatches) {
    struct Row {
        const char* name;
        const char* report;
        bool watches;
        std::size_t windows;  // how many ReadReport finds; -1 for none read
    } rows[] = {
        {"watching", R"({"watching": true, "windows": [{"id": "{a}"}, {"id": "{b}"}]})", true, 2},
        {"not every window watched", R"({"watching": false, "windows": [{"id": "{a}"}]})", false,
         1},
        {"a listing's report", R"([{"id": "{a}"}])", false, 1},
        {"watching, of no kind KWin says", R"({"watching": 1, "windows": []})", false, 0},
        {"an object without windows", R"({"watching": true})", true, std::size_t(-1)},
        {"windows that are no list", R"({"watching": true, "windows": {}})", true, std::size_t(-1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WatchesFrames(row.report), row.watches);
        const auto windows = ReadReport(row.report);
        ASSERT_EQ(windows.has_value(), row.windows != std::size_t(-1));
        if (windows) {
            EXPECT_EQ(windows->size(), row.windows);
        }
    }
}

TEST(KWinReport, AnItemThatIsNoWindowIsPassedOver) {
    struct Case {
        const char* name;
        const char* item;
    };
    const std::vector<Case> cases = {
        {"a number", "1"},
        {"a string", R"("{x}")"},
        {"null", "null"},
        {"an array", R"([{"id": "{x}"}])"},
        {"an object without an id", R"({"title": "no id"})"},
        {"a number for an id", R"({"id": 4, "title": "numbered"})"},
        {"null for an id", R"({"id": null})"},
        {"an object for an id", R"({"id": {"id": "{x}"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto windows = ReadReport(std::string(R"([{"id": "{first}", "x": 1}, )") + c.item +
                                        R"(, {"id": "{last}", "x": 2}])");
        ASSERT_TRUE(windows.has_value());
        ASSERT_EQ(windows->size(), 2u);
        EXPECT_EQ((*windows)[0].id, "{first}");
        EXPECT_EQ((*windows)[0].outer.left, 1);
        EXPECT_EQ((*windows)[1].id, "{last}");
        EXPECT_EQ((*windows)[1].outer.left, 2);
    }
    const auto none = ReadReport("[1, null]");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

// A title is kept as the bytes sent, and a surrogate JavaScript holds alone (which
// JSON.stringify writes as an escape) reads as U+FFFD.
TEST(KWinReport, TitlesAreKeptAsTheirBytes) {
    const auto windows = ReadReport(
        "[{\"id\": \"{c}\", \"title\": \"Caf\xE9 Notes\"},"
        R"( {"id": "{d}", "title": "Floating Notes"}, {"id": "{e}", "title": "half \ud83d pair"}])");
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), 3u);
    EXPECT_EQ((*windows)[0].title, "Caf\xE9 Notes");
    EXPECT_EQ((*windows)[1].title, "Floating Notes");
    EXPECT_EQ((*windows)[2].title, "half \xEF\xBF\xBD pair");
}

// Each edge is rounded from KWin's own numbers, an exact half up; an edge beyond the
// 32-bit range stops at its end.
TEST(KWinReport, EdgesAreRoundedFromKWinsGeometry) {
    constexpr std::int32_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t high = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        const char* geometry;
        WindowRect outer;
    };
    const std::vector<Case> cases = {
        {"the far edges from x + width and y + height",
         R"("x": 10.5, "y": 20.25, "width": 100.5, "height": 30.5)",
         {11, 20, 111, 51}},
        {"a whole size at half positions right of zero",
         R"("x": 10.5, "y": 0.5, "width": 100, "height": 1)",
         {11, 1, 111, 2}},
        {"a whole size at half positions left of zero",
         R"("x": -10.5, "y": -0.5, "width": 100, "height": 1)",
         {-10, 0, 90, 1}},
        {"either side of a half",
         R"("x": 0.49, "y": -0.51, "width": 0.02, "height": 0.02)",
         {0, -1, 1, 0}},
        {"whole numbers", R"("x": -7, "y": 3, "width": 5, "height": 0)", {-7, 3, -2, 3}},
        {"beyond 32 bits",
         R"("x": -3e9, "y": 2147483647.4, "width": 1e10, "height": 0.2)",
         {low, high, high, high}},
        {"beyond a double",
         R"("x": -1e400, "y": 1e400, "width": 1e400, "height": 1e400)",
         {low, high, 0, high}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto windows = ReadReport(std::string(R"([{"id": "{w}", )") + c.geometry + "}]");
        ASSERT_TRUE(windows.has_value());
        ASSERT_EQ(windows->size(), 1u);
        EXPECT_EQ((*windows)[0].outer, c.outer);
    }
}

// Names and ids go into a script as JSON string literals, which JavaScript reads as its
// own: nothing in them can end the literal.
TEST(KWinScript, NamesAndIdsStayInsideTheirQuotes) {
    const std::string id = "{x\"); workspace.slay(\"}\\";
    const std::string place =
        PlaceScript(Api::kKWin6, ":1.42", {{id, {-40, 12, 781, 625}}, {"{y}", {1, 2, 3, 4}}});
    EXPECT_NE(
        place.find(R"("{x\"); workspace.slay(\"}\\":{"height":625,"width":781,"x":-40,"y":12})"),
        std::string::npos)
        << place;
    EXPECT_NE(place.find(R"("{y}":{"height":4,"width":3,"x":1,"y":2})"), std::string::npos);
    EXPECT_NE(place.find(R"(quindarvelPlace(":1.42", {)"), std::string::npos) << place;
    const std::string list = ListScript(Api::kKWin5, ":1.\"7");
    EXPECT_NE(list.find(R"(quindarvelReport(":1.\"7"))"), std::string::npos) << list;
}

// The placements a listing script is answered with read back as each id's frame
// geometry, whatever the id holds; bytes that are no UTF-8 as U+FFFD, as in a script.
TEST(KWinScript, PlacementsAnsweredToTheListingReadBackAsSent) {
    const std::string quoted = "{x\"}\\";
    const nlohmann::json read = nlohmann::json::parse(
        PlacementsJson({{quoted, {-40, 12, 781, 625}}, {"{\xFF}", {1, 2, 3, 4}}}));
    const nlohmann::json expected = {
        {quoted, {{"x", -40}, {"y", 12}, {"width", 781}, {"height", 625}}},
        {"{\xEF\xBF\xBD}", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}}};
    EXPECT_EQ(read, expected);
    EXPECT_EQ(nlohmann::json::parse(PlacementsJson({})), nlohmann::json::object());
}

// An id of bytes that are no UTF-8 (which KWin never gives) still makes a script.
TEST(KWinScript, AnIdOfStrayBytesStillMakesAScript) {
    const std::string place = PlaceScript(Api::kKWin5, ":1.42", {{"{\xFF}", {1, 2, 3, 4}}});
    EXPECT_NE(place.find("\"{\xEF\xBF\xBD}\":{\"height\":4,\"width\":3,\"x\":1,\"y\":2}"),
              std::string::npos)
        << place;
}

}  // namespace
}  // namespace quindarvel::kwin
