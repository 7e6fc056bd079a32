// What the Linux build reads from wayfire and writes for it, apart from any wayfire: the
// views of window-rules/list-views, the methods of list-methods, the answer to a
// placement, the requests it sends, and one framed exchange on the socket (over a
// socket pair, the peer's bytes there before the exchange starts).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/linux/wayfire/wayfire_ipc.h"
#include "unit/socket_pair.h"

namespace quindarvel::wayfire {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();

// A floating window may be held to its program's size limits; one with a tiled edge
// (maximized, or laid out by a tiling plugin) is the layout's. wayfire keeps a window
// maximized or full screen when it is placed.
constexpr WindowStates kFloating{false, false, true, false};
constexpr WindowStates kTiled{true, false, false, false};
constexpr WindowStates kFullScreen{false, true, true, false};

// A trimmed list-views reply as wayfire 0.10 sends it, views in id order: a wallpaper
// and a panel (layer-shell), an editor focused last, a maximized window (in wayfire
// 0.9's sorted key order), a terminal focused first, a full-screen player, a minimized
// window, a popup menu and a window not mapped yet. Timestamps are CLOCK_MONOTONIC in
// nanoseconds, as wayfire gives them after hours of uptime.
constexpr const char* kViews = R"([
 {"id":3,"pid":300,"title":"layer-shell","app-id":"wallpaper",
  "geometry":{"x":0,"y":0,"width":1280,"height":800},"last-focus-timestamp":0,
  "role":"desktop-environment","mapped":true,"layer":"background","tiled-edges":0,
  "fullscreen":false,"minimized":false,"focusable":true,"type":"background"},
 {"id":4,"pid":301,"title":"layer-shell","app-id":"swaynag",
  "geometry":{"x":0,"y":0,"width":1280,"height":33},"last-focus-timestamp":0,
  "role":"desktop-environment","mapped":true,"layer":"top","tiled-edges":0,
  "fullscreen":false,"minimized":false,"focusable":true,"type":"panel"},
 {"id":5,"pid":320,"title":"qw-editor","app-id":"win.py",
  "base-geometry":{"x":414,"y":209,"width":452,"height":389},"parent":-1,
  "geometry":{"x":440,"y":232,"width":400,"height":337},
  "bbox":{"x":414,"y":209,"width":452,"height":389},
  "output-id":1,"output-name":"HEADLESS-1","last-focus-timestamp":11936202651105,
  "role":"toplevel","mapped":true,"layer":"workspace","tiled-edges":0,"fullscreen":false,
  "minimized":false,"activated":true,"sticky":false,"wset-index":1,
  "min-size":{"width":122,"height":37},"max-size":{"width":0,"height":0},
  "focusable":true,"type":"toplevel"},
 {"activated":false,"app-id":"win.py","base-geometry":{"height":767,"width":1280,"x":0,"y":33},
  "bbox":{"height":767,"width":1280,"x":0,"y":33},"focusable":true,"fullscreen":false,
  "geometry":{"height":767,"width":1280,"x":0,"y":33},"id":7,
  "last-focus-timestamp":11900000000000,"layer":"workspace","mapped":true,
  "max-size":{"height":0,"width":0},"min-size":{"height":37,"width":122},"minimized":false,
  "output-id":1,"output-name":"HEADLESS-1","parent":-1,"pid":45,"role":"toplevel",
  "sticky":false,"tiled-edges":15,"title":"qw-max","type":"toplevel","wset-index":1},
 {"id":8,"pid":321,"title":"qw-foot","app-id":"foot",
  "base-geometry":{"x":391,"y":266,"width":498,"height":299},"parent":-1,
  "geometry":{"x":387,"y":232,"width":506,"height":337},
  "last-focus-timestamp":11677981175180,"role":"toplevel","mapped":true,
  "layer":"workspace","tiled-edges":0,"fullscreen":false,"minimized":false,
  "activated":false,"focusable":true,"type":"toplevel"},
 {"id":9,"pid":322,"title":"qw-full","app-id":"win.py",
  "geometry":{"x":0,"y":0,"width":1280,"height":800},
  "last-focus-timestamp":11800000000000,"role":"toplevel","mapped":true,
  "layer":"workspace","tiled-edges":0,"fullscreen":true,"minimized":false,
  "min-size":{"width":0,"height":0},"focusable":true,"type":"toplevel"},
 {"id":10,"pid":323,"title":"qw-mini","app-id":"win.py",
  "geometry":{"x":100,"y":100,"width":400,"height":337},
  "last-focus-timestamp":11700000000000,"role":"toplevel","mapped":true,
  "layer":"workspace","tiled-edges":0,"fullscreen":false,"minimized":true,
  "activated":true,"focusable":true,"type":"toplevel"},
 {"id":11,"pid":320,"title":"","app-id":"",
  "geometry":{"x":500,"y":300,"width":200,"height":150},"last-focus-timestamp":0,
  "role":"unmanaged","mapped":true,"layer":"unmanaged","tiled-edges":0,
  "fullscreen":false,"minimized":false,"focusable":false,"type":"unmanaged"},
 {"id":12,"pid":324,"title":"qw-later","app-id":"win.py",
  "geometry":{"x":0,"y":0,"width":0,"height":0},"last-focus-timestamp":0,
  "role":"toplevel","mapped":false,"layer":"workspace","tiled-edges":0,
  "fullscreen":false,"minimized":false,"focusable":true,"type":"toplevel"}
])";

void ExpectWindows(const std::optional<std::vector<DesktopWindow>>& windows,
                   const std::vector<DesktopWindow>& expected) {
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ((*windows)[i].id, expected[i].id);
        EXPECT_EQ((*windows)[i].title, expected[i].title);
        EXPECT_EQ((*windows)[i].outer, expected[i].outer);
        EXPECT_EQ((*windows)[i].style, expected[i].style);
        EXPECT_EQ((*windows)[i].states, expected[i].states);
    }
}

// Only a program's windows count, the one focused last first; each one's frame is its
// geometry, whatever the program draws around it.
TEST(WayfireViews, ProgramWindowsComeByWhenTheyLastHadTheFocus) {
    ExpectWindows(ReadViews(kViews),
                  {
                      {"5", "qw-editor", {440, 232, 840, 569}, kWsVisible, kFloating},
                      {"7", "qw-max", {0, 33, 1280, 800}, kWsVisible, kTiled},
                      {"9", "qw-full", {0, 0, 1280, 800}, kWsVisible, kFullScreen},
                      {"10", "qw-mini", {100, 100, 500, 437}, kWsMinimize, kFloating},
                      {"8", "qw-foot", {387, 232, 893, 569}, kWsVisible, kFloating},
                  });
}

// Of windows that last had the focus at the same time, or never had it, the one made
// later (a higher id: ids only grow) is taken as the higher; timestamps anywhere in
// 64 bits compare as they are.
TEST(WayfireViews, TimestampsOrderThenIds) {
    const auto view = [](int id, const std::string& timestamp) {
        return R"({"id":)" + std::to_string(id) + R"(,"title":"w)" + std::to_string(id) +
               R"(","role":"toplevel","layer":"workspace","mapped":true,)"
               R"("last-focus-timestamp":)" +
               timestamp + "}";
    };
    struct Row {
        const char* name;
        std::string reply;
        std::vector<std::string> ids;
    } rows[] = {
        {"the same timestamp", "[" + view(4, "500") + "," + view(9, "500") + "]", {"9", "4"}},
        {"never focused", "[" + view(4, "0") + "," + view(6, "0") + "]", {"6", "4"}},
        {"no timestamp at all",
         R"([{"id":2,"role":"toplevel","layer":"workspace","mapped":true},)"
         R"({"id":3,"role":"toplevel","layer":"workspace","mapped":true}])",
         {"3", "2"}},
        {"a nanosecond apart after days of uptime",
         "[" + view(4, "300000000000001") + "," + view(5, "300000000000000") + "]",
         {"4", "5"}},
        {"the largest timestamp there is",
         "[" + view(4, "9223372036854775807") + "," + view(5, "9223372036854775806") + "," +
             view(6, "-5") + "]",
         {"4", "5", "6"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto windows = ReadViews(row.reply);
        ASSERT_TRUE(windows.has_value());
        std::vector<std::string> ids;
        for (const DesktopWindow& w : *windows) ids.push_back(w.id);
        EXPECT_EQ(ids, row.ids);
    }
}

// An item that is no program window, or can't be named in a request, costs that item,
// not the list: the windows around it are kept, in their order.
TEST(WayfireViews, AnOddItemCostsOnlyItself) {
    const std::string window = R"("role":"toplevel","layer":"workspace","mapped":true)";
    struct Case {
        const char* name;
        std::string item;
    } cases[] = {
        {"a number", "1"},
        {"a string", R"("qw-x")"},
        {"null", "null"},
        {"an array", "[{\"id\":6," + window + "}]"},
        {"a string for an id", "{\"id\":\"6\"," + window + "}"},
        {"a negative id", "{\"id\":-6," + window + "}"},
        {"a fractional id", "{\"id\":6.5," + window + "}"},
        {"an id beyond 64 bits", "{\"id\":99999999999999999999999," + window + "}"},
        {"no id", "{" + window + "}"},
        {"mapped given as a string",
         R"({"id":6,"role":"toplevel","layer":"workspace","mapped":"true"})"},
        {"no role", R"({"id":6,"layer":"workspace","mapped":true})"},
        {"a layer of the desktop's own",
         R"({"id":6,"role":"toplevel","layer":"overlay","mapped":true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto windows =
            ReadViews(R"([{"id":2,"title":"first","last-focus-timestamp":20,"geometry":{"x":1},)" +
                      window + "}, " + c.item +
                      R"(, {"id":3,"title":"last","last-focus-timestamp":10,"geometry":{"x":2},)" +
                      window + "}]");
        ASSERT_TRUE(windows.has_value());
        ASSERT_EQ(windows->size(), 2u);
        EXPECT_EQ((*windows)[0].id, "2");
        EXPECT_EQ((*windows)[0].outer.left, 1);
        EXPECT_EQ((*windows)[1].id, "3");
        EXPECT_EQ((*windows)[1].outer.left, 2);
    }
}

// Fields missing or of another kind read as absent, and numbers far outside any screen
// stop at the 32-bit range's ends, so no sum of them overflows; the window stays.
TEST(WayfireViews, OddFieldsAndHugeNumbersKeepTheWindow) {
    struct Case {
        const char* name;
        const char* fields;
        WindowRect outer;
    } cases[] = {
        {"no geometry", R"("title":"w")", {0, 0, 0, 0}},
        {"geometry that is no object", R"("geometry":[1,2,3,4])", {0, 0, 0, 0}},
        {"sizes given as text",
         R"("geometry":{"x":5,"y":6,"width":"400","height":null})",
         {5, 6, 5, 6}},
        {"a fractional position",
         R"("geometry":{"x":1.5,"y":6,"width":10,"height":10})",
         {0, 6, 10, 16}},
        {"the largest 64-bit numbers",
         R"("geometry":{"x":9223372036854775807,"y":9223372036854775807,)"
         R"("width":9223372036854775807,"height":9223372036854775807})",
         {kHigh, kHigh, kHigh, kHigh}},
        {"the least 64-bit positions",
         R"("geometry":{"x":-9223372036854775808,"y":-9223372036854775808,)"
         R"("width":400,"height":300})",
         {kLow, kLow, kLow, kLow}},
        {"just past the 32-bit range",
         R"("geometry":{"x":2147483647,"y":-2147483648,"width":1,"height":-1})",
         {kHigh, kLow, kHigh, kLow}},
        {"a size beyond a double",
         R"("geometry":{"x":3,"y":4,"width":1e400,"height":1e400})",
         {3, 4, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto windows = ReadViews(
            std::string(R"([{"id":6,"role":"toplevel","layer":"workspace","mapped":true,)") +
            c.fields + "}]");
        ASSERT_TRUE(windows.has_value());
        ASSERT_EQ(windows->size(), 1u);
        EXPECT_EQ((*windows)[0].id, "6");
        EXPECT_EQ((*windows)[0].outer, c.outer);
        EXPECT_EQ((*windows)[0].style, kWsVisible);
        EXPECT_EQ((*windows)[0].states, kFloating);
    }
    const auto odd =
        ReadViews(R"([{"id":6,"role":"toplevel","layer":"workspace","mapped":true,"title":3,)"
                  R"("minimized":"yes","fullscreen":1,"tiled-edges":"15"}])");
    ASSERT_TRUE(odd.has_value());
    ASSERT_EQ(odd->size(), 1u);
    EXPECT_EQ((*odd)[0].title, "");
    EXPECT_EQ((*odd)[0].style, kWsVisible);
    EXPECT_EQ((*odd)[0].states, kFloating);
}

// A title is kept as the bytes sent: escapes as the characters they stand for (either
// case of hex, a surrogate pair as one character), other bytes as they come, UTF-8 or
// not.
TEST(WayfireViews, TitlesAreKeptAsTheirBytes) {
    const auto windows = ReadViews(
        "[{\"id\":5,\"title\":\"qw-ctl\\u0001\\u001B\\t\\n\\\"\\\\\",\"role\":\"toplevel\","
        "\"layer\":\"workspace\",\"mapped\":true,\"last-focus-timestamp\":4},"
        "{\"id\":6,\"title\":\"qw-\xC3\xBCn \\ud83d\\ude00 \\u001b\",\"role\":\"toplevel\","
        "\"layer\":\"workspace\",\"mapped\":true,\"last-focus-timestamp\":3},"
        "{\"id\":7,\"title\":\"Caf\xE9 Notes\",\"role\":\"toplevel\","
        "\"layer\":\"workspace\",\"mapped\":true,\"last-focus-timestamp\":2}]");
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), 3u);
    EXPECT_EQ((*windows)[0].title, "qw-ctl\x01\x1B\t\n\"\\");
    EXPECT_EQ((*windows)[1].title, "qw-\xC3\xBCn \xF0\x9F\x98\x80 \x1B");
    EXPECT_EQ((*windows)[2].title, "Caf\xE9 Notes");
}

TEST(WayfireViews, AReplyThatIsNoListHoldsNoWindows) {
    for (const char* reply :
         {"", "not json", "{}", "null", "3", "\"[]\"", R"({"error":"No such method found!"})",
          R"({"error":"No such method found!","method":"window-rules/list-views"})",
          R"([{"id":5,"role":"toplevel")", "[] []"}) {
        SCOPED_TRACE(reply);
        EXPECT_FALSE(ReadViews(reply).has_value());
    }
    const auto none = ReadViews(" [] ");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(WayfireMethods, TheMethodsNamedAreRead) {
    struct Row {
        const char* name;
        const char* reply;
        std::optional<std::vector<std::string>> methods;
    } rows[] = {
        {"ipc with ipc-rules",
         R"({"methods":["list-methods","window-rules/list-views",)"
         R"("window-rules/configure-view","grid/restore"]})",
         std::vector<std::string>{"list-methods", kListViews, kConfigureView, "grid/restore"}},
        {"ipc alone", R"({"methods":["list-methods"]})", std::vector<std::string>{"list-methods"}},
        {"names of other kinds are passed over", R"({"methods":[3,"list-methods",null,["a"]]})",
         std::vector<std::string>{"list-methods"}},
        {"no methods", R"({"methods":[]})", std::vector<std::string>{}},
        {"an error", R"({"error":"No such method found!"})", std::nullopt},
        {"methods that are no list", R"({"methods":"list-methods"})", std::nullopt},
        {"a bare list", R"(["list-methods"])", std::nullopt},
        {"not JSON", "methods", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadMethods(row.reply), row.methods);
    }
}

// wayfire answers a placement with {"result":"ok"} or an error; a view that is gone,
// or was never a window, costs only itself.
TEST(WayfireAnswer, OkGoneOrAnErrorToReport) {
    const std::string handler =
        "Error during execution of the handler for method \\\"window-rules/configure-view\\\": "
        "Missing \\\"id\\\"";
    struct Row {
        const char* name;
        std::string reply;
        bool ok;
        bool gone;
        std::string error;
    } rows[] = {
        {"ok", R"({"result":"ok"})", true, false, ""},
        {"a view not found", R"({"error":"view not found"})", false, true, "view not found"},
        {"a popup or a panel", R"({"error":"view is not toplevel"})", false, true,
         "view is not toplevel"},
        {"a geometry refused", R"({"error":"invalid geometry"})", false, false, "invalid geometry"},
        {"a handler's error", "{\"error\":\"" + handler + "\"}", false, false,
         "Error during execution of the handler for method \"window-rules/configure-view\": "
         "Missing \"id\""},
        {"no such method", R"({"error":"No such method found!","method":"x"})", false, false,
         "No such method found!"},
        {"a result other than ok", R"({"result":"failed"})", false, false, ""},
        {"an error that is no text", R"({"error":5})", false, false, ""},
        {"not JSON", "ok", false, false, ""},
        {"a list", R"([{"result":"ok"}])", false, false, ""},
        {"nothing", "", false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Answer answer = ReadAnswer(row.reply);
        EXPECT_EQ(answer.ok, row.ok);
        EXPECT_EQ(answer.gone, row.gone);
        EXPECT_EQ(answer.error, row.error);
    }
}

// An error is quoted in a report: one line of printable text, however long or odd.
TEST(WayfireAnswer, AnErrorIsHeldToALineOfPrintableText) {
    const Answer odd = ReadAnswer(R"({"error":"bad\u0001\ngeometry\u001b[2J\u007f!"})");
    EXPECT_EQ(odd.error, "bad  geometry [2J !");
    EXPECT_FALSE(odd.gone);

    const Answer long_one = ReadAnswer("{\"error\":\"" + std::string(5000, 'e') + "\"}");
    EXPECT_LE(long_one.error.size(), 300u);
    EXPECT_EQ(long_one.error.substr(0, 100), std::string(100, 'e'));
    EXPECT_EQ(long_one.error.substr(long_one.error.size() - 3), "...");
}

// The requests are JSON objects {"method", "data"}, read back here by their keys.
TEST(WayfireRequests, MethodsTakingNoDataAreAskedWithEmptyData) {
    for (const char* method : {kListMethods, kListViews}) {
        SCOPED_TRACE(method);
        const json request = json::parse(Request(method));
        EXPECT_EQ(request, (json{{"method", method}, {"data", json::object()}}));
    }
}

TEST(WayfireRequests, APlacementNamesTheViewAndItsFrame) {
    struct Row {
        const char* name;
        IdPlacement placement;
        std::uint64_t id;
    } rows[] = {
        {"a window grown about its centre", {"8", {50, 63, 500, 375}}, 8},
        {"left of and above the output", {"12", {-120, -40, 1, 1}}, 12},
        {"the largest id", {"9223372036854775807", {0, 0, 32767, 32767}}, 9223372036854775807u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const json request = json::parse(ConfigureRequest(row.placement));
        ASSERT_TRUE(request.is_object());
        EXPECT_EQ(request.size(), 2u);
        EXPECT_EQ(request.at("method"), "window-rules/configure-view");
        const json& data = request.at("data");
        ASSERT_TRUE(data.at("id").is_number_integer());
        EXPECT_EQ(data.at("id").get<std::uint64_t>(), row.id);
        const Placement& p = row.placement.placement;
        const json& g = data.at("geometry");
        for (const char* key : {"x", "y", "width", "height"}) {
            EXPECT_TRUE(g.at(key).is_number_integer()) << key;
        }
        EXPECT_EQ(g.at("x"), p.x);
        EXPECT_EQ(g.at("y"), p.y);
        EXPECT_EQ(g.at("width"), p.cx);
        EXPECT_EQ(g.at("height"), p.cy);
        EXPECT_EQ(g.size(), 4u);
    }
}

// A wayfire message: a 32-bit little-endian length, then that many bytes.
std::string Framed(std::uint32_t length, const std::string& payload) {
    std::string m;
    for (int i = 0; i < 4; ++i) m += static_cast<char>((length >> (8 * i)) & 0xFF);
    return m + payload;
}

std::string Framed(const std::string& payload) {
    return Framed(static_cast<std::uint32_t>(payload.size()), payload);
}

TEST(WayfireIpc, TheRequestGoesFramedAndTheReplyIsReadWhole) {
    SocketPair pair;
    // A request of 300 bytes: its length takes two bytes, the low one first.
    std::string request = Request(kListViews);
    request.resize(300, ' ');
    const std::string views = "[" + std::string(100 * 1024, ' ') + "]";
    pair.PeerWrites(Framed(views));
    std::string reply = "left from before";
    EXPECT_EQ(Ask(pair.ours(), request, &reply, 5s), Exchange::kAnswered);
    EXPECT_EQ(reply, views);
    EXPECT_EQ(pair.PeerReads(304), std::string("\x2C\x01\x00\x00", 4) + request);

    // The connection serves the next request, and each reply is read as far as it goes.
    pair.PeerWrites(Framed(R"({"result":"ok"})") + Framed(R"({"methods":[]})"));
    EXPECT_EQ(Ask(pair.ours(), "{}", &reply, 5s), Exchange::kAnswered);
    EXPECT_EQ(reply, R"({"result":"ok"})");
    EXPECT_EQ(Ask(pair.ours(), "", &reply, 5s), Exchange::kAnswered);
    EXPECT_EQ(reply, R"({"methods":[]})");
    EXPECT_EQ(pair.PeerReads(10), std::string("\x02\x00\x00\x00{}\x00\x00\x00\x00", 10));
    EXPECT_EQ(pair.Unread(), 0);
}

TEST(WayfireIpc, APeerThatMisbehavesEndsTheExchange) {
    struct Row {
        const char* name;
        std::string peer_writes;
        bool peer_closes;
        Exchange expected;
        std::uint32_t claimed;  // what a reply too long is said to have claimed
    } rows[] = {
        {"a claim of nearly 4 GiB", Framed(0xFFFFFFF0u, "["), false, Exchange::kTooLong,
         0xFFFFFFF0u},
        {"a claim just over the limit", Framed(kMaxReply + 1, ""), false, Exchange::kTooLong,
         kMaxReply + 1},
        {"a claim of the limit, then closed", Framed(kMaxReply, "[]"), true, Exchange::kClosed, 0},
        {"closed mid-reply", Framed(100, R"([{"id":5,)"), true, Exchange::kClosed, 0},
        {"closed mid-length", Framed(100, "").substr(0, 3), true, Exchange::kClosed, 0},
        {"closed before answering", "", true, Exchange::kClosed, 0},
        {"silent", "", false, Exchange::kTimedOut, 0},
        {"a length and then silence", Framed(100, "[{"), false, Exchange::kTimedOut, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SocketPair pair(row.peer_writes, row.peer_closes);
        std::string reply;
        std::uint32_t claimed = 0;
        EXPECT_EQ(Ask(pair.ours(), Request(kListViews), &reply, 20ms, &claimed), row.expected);
        EXPECT_EQ(claimed, row.claimed);
    }
}

}  // namespace
}  // namespace quindarvel::wayfire
